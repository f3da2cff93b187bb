#include "pool/Objective.h"

namespace qc {

int NumberOf(std::string_view text) {
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        if (value > 99'999'999)
            break; // the boxes hold three digits; never overflow on anything longer
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace qc
