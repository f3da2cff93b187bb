#!/usr/bin/env bash
# Runs a command against a print service of its own: a private cupsd with one queue, the
# default, that prints through the generic PDF driver into a file. The command sees the
# service through CUPS_SERVER and finds the file named in QC_PRINT_OUTPUT. The system's
# own print service, its configuration and its default printer are never touched, and the
# daemon is stopped however the command ends.
#
#   tests/print/with-private-cups.sh COMMAND [ARGUMENT...]
set -euo pipefail

fail() {
    echo "with-private-cups: $*" >&2
    exit 1
}

[ $# -gt 0 ] || fail "usage: $0 COMMAND [ARGUMENT...]"

# Debian puts the daemon and the administration tools in sbin, which a user's PATH may lack.
PATH="$PATH:/usr/sbin:/sbin"
for tool in cupsd lpadmin lpstat; do
    command -v "$tool" >/dev/null ||
        fail "$tool is missing: install cups-daemon and cups-client (tools/install-deps.sh)"
done
PPD=/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd
[ -r "$PPD" ] || fail "the generic PDF driver $PPD is missing: install cups-filters"

WORK=$(mktemp -d "${TMPDIR:-/tmp}/qc-cups.XXXXXX")
CUPSD_PID=
stop() {
    local status=$?
    if [ -n "$CUPSD_PID" ]; then
        kill "$CUPSD_PID" 2>/dev/null || true
        wait "$CUPSD_PID" 2>/dev/null || true
    fi
    if [ "$status" -ne 0 ] && [ -f "$WORK/log/error_log" ]; then
        echo "with-private-cups: the print service's log:" >&2
        tail -n 40 "$WORK/log/error_log" >&2
    fi
    rm -rf "$WORK"
    exit "$status"
}
trap stop EXIT
trap 'exit 130' INT TERM

# The filters run as an unprivileged user, who must reach the spool and the output folder.
chmod 0755 "$WORK"
mkdir -p "$WORK"/{conf,spool,log,cache,state,temp,out}
chmod 0777 "$WORK/out"
chmod 1777 "$WORK/temp"

# A free loopback port: the system asks for one; the daemon takes it over a moment later.
PORT=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])' 2>/dev/null) ||
    PORT=$((20000 + RANDOM % 20000))

ACCOUNT=()
if [ "$(id -u)" -ne 0 ]; then
    # Without root, the daemon can only run as, and hand jobs to, the user running it.
    ACCOUNT=("User $(id -un)" "Group $(id -gn)" "SystemGroup $(id -gn)")
fi

cat >"$WORK/conf/cups-files.conf" <<CONF
ServerRoot $WORK/conf
RequestRoot $WORK/spool
CacheDir $WORK/cache
StateDir $WORK/state
TempDir $WORK/temp
ErrorLog $WORK/log/error_log
AccessLog $WORK/log/access_log
PageLog $WORK/log/page_log
FileDevice Yes
# Not the system's printcap, which the daemon would otherwise rewrite.
Printcap $WORK/state/printcap
$(printf '%s\n' "${ACCOUNT[@]}")
CONF

cat >"$WORK/conf/cupsd.conf" <<CONF
LogLevel info
Listen 127.0.0.1:$PORT
Browsing No
BrowseLocalProtocols none
DefaultShared No
WebInterface No
DefaultAuthType None
<Location />
  Order deny,allow
  Deny from all
  Allow from 127.0.0.1
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
    Deny from all
    Allow from 127.0.0.1
  </Limit>
</Policy>
CONF

cupsd -f -c "$WORK/conf/cupsd.conf" -s "$WORK/conf/cups-files.conf" &
CUPSD_PID=$!

export CUPS_SERVER="127.0.0.1:$PORT"
# A destination named by the user's environment would win over the service's default.
unset PRINTER LPDEST

ready=
for _ in $(seq 100); do
    kill -0 "$CUPSD_PID" 2>/dev/null || fail "the print service did not start"
    if lpstat -r 2>/dev/null | grep -qx "scheduler is running"; then
        ready=yes
        break
    fi
    sleep 0.1
done
[ -n "$ready" ] || fail "the print service did not answer on $CUPS_SERVER"

export QC_PRINT_OUTPUT="$WORK/out/printout.pdf"
lpadmin -p QcTestPrinter -E -v "file://$QC_PRINT_OUTPUT" -P "$PPD" ||
    fail "could not set up the test printer"
lpadmin -d QcTestPrinter || fail "could not make the test printer the default"

# The command's status is the script's; the trap stops the daemon either way.
"$@"
