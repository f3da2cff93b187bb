/*
 * Implements the objective dialog without its widgets. LoadObjectiveForm copies a stored Objective
 * into an ObjectiveForm. The Choose functions and the number-box edits change the options, the
 * texts and their enabled states, and each sets modified. ObjectiveOf reads the form back as
 * numbers, CheckObjective refuses incomplete or oversized objectives, and ApplyObjective stores
 * the objective, reshapes the teams and clears the participants and gains. The structure timer
 * enables one position list per member the objective names, and TakeSavePrompt together with
 * KeepRefusedEdits manage the modified flag when the dialog closes.
 */
#include "setup/ObjectiveRules.h"

#include "pool/TeamGrid.h"

#include <algorithm>

namespace qc {
namespace {

// The smallest whole number that, times `by`, holds n.
int CeilDiv(int n, int by) {
    // A zero or negative divisor yields 0 rather than dividing. A box left empty therefore gives a
    // size of 0, which the grid check sees.
    if (by <= 0)
        return 0;
    int q = n / by;
    // Rounds up. For example, 7 / 3 gives q = 2, and since 6 < 7 the result is 3.
    if (q * by < n)
        ++q;
    return q;
}

bool HasAsciiLetterOrDigit(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

constexpr std::size_t NumberBoxWidth = 3;

// The value of a number box's leading digits; 0 when it has none.
int NumberOf(std::string_view text) {
    int value = 0;
    for (char c : text) {
        if (!IsDigit(c) || value > 99'999'999)
            break; // the boxes hold three digits; never overflow on anything longer
        // Only leading digits count: "12a" gives 12, and "a12" gives 0.
        value = value * 10 + (c - '0');
    }
    return value;
}

// A number as its box shows it: an empty box stands for 0, which no objective accepts.
std::string NumberText(int number) {
    // 0 is shown as an empty box, so NumberOf reads it back as 0 and the round trip holds.
    return number > 0 ? std::to_string(number) : std::string();
}

// The enabling rules of the options alone; choosing an option applies one of them. The
// option values of the other groups are kept: their controls are only disabled.
void AmountTeamsRule(ObjectiveControls& e) {
    // Of the two first-group number boxes, only the chosen option's box stays enabled.
    e.txtPeoplePerTeam0 = false;
    e.txtAmountTeamsDesired0 = true;
}

void PeoplePerTeamRule(ObjectiveControls& e) {
    e.txtAmountTeamsDesired0 = false;
    e.txtPeoplePerTeam0 = true;
}

void SomeRule(ObjectiveControls& e) {
    e.optAmountTeamsDesired = e.txtAmountTeamsDesired0 = false;
    e.optPeoplePerTeam = e.txtPeoplePerTeam0 = false;
    e.lblAmountTeamsDesired = e.txtAmountTeamsDesired1 = true;
    e.lblPeoplePerTeam = e.txtPeoplePerTeam1 = true;
}

void EveryoneRule(ObjectiveForm& f) {
    ObjectiveControls& e = f.enabled;
    e.lblAmountTeamsDesired = e.txtAmountTeamsDesired1 = false;
    e.lblPeoplePerTeam = e.txtPeoplePerTeam1 = false;
    // Enables both option buttons and their boxes first, then disables the box of the option not
    // chosen.
    e.optAmountTeamsDesired = e.txtAmountTeamsDesired0 = true;
    e.optPeoplePerTeam = e.txtPeoplePerTeam0 = true;
    if (f.optAmountTeamsDesired)
        AmountTeamsRule(e);
    else
        PeoplePerTeamRule(e);
}

void MultipleRule(ObjectiveForm& f) {
    f.enabled.txtOneTeamOf = false;
    f.enabled.optEveryone = f.enabled.optSome = true;
    // Which sub-rule runs follows the Everyone/Some value the form keeps, even while those options
    // were disabled.
    if (f.optEveryone)
        EveryoneRule(f);
    else
        SomeRule(f.enabled);
}

void SingleRule(ObjectiveForm& f) {
    ObjectiveControls& e = f.enabled;
    e.optEveryone = e.optSome = false;
    e.optAmountTeamsDesired = e.txtAmountTeamsDesired0 = false;
    e.optPeoplePerTeam = e.txtPeoplePerTeam0 = false;
    e.lblAmountTeamsDesired = e.txtAmountTeamsDesired1 = false;
    e.lblPeoplePerTeam = e.txtPeoplePerTeam1 = false;
    // With OnePerson chosen, txtOneTeamOf stays disabled, so every dependent control ends up off.
    if (f.optSingle)
        e.txtOneTeamOf = true;
}

void ChooseOuter(ObjectiveForm& f, bool onePerson, bool single, bool multiple) {
    f.optOnePerson = onePerson;
    f.optSingle = single;
    f.optMultiple = multiple;
    f.modified = true;
}

} // namespace

TeamShape ShapeFor(const Objective& o, int n) {
    if (o.OnePerson)
        return {1, 1};
    // The checks run in priority order. For example, with n = 10, an amount of 3 teams gives {3,
    // 4}, and 4 people per team gives {3, 4}.
    if (o.Single)
        return {1, o.OneTeamOf};
    if (o.Some)
        return {o.SomeAmountTeamsDesired, o.SomePeoplePerTeam};
    if (o.ByAmountTeams)
        return {o.AmountTeamsDesired, CeilDiv(n, o.AmountTeamsDesired)};
    return {CeilDiv(n, o.PeoplePerTeam), o.PeoplePerTeam};
}

std::string DescriptionFor(const Objective& o, TeamShape shape) {
    const std::string tail = " possible, based on my custom requirements";
    if (o.OnePerson)
        return "To determine the best employee possible, based on my custom requirements";
    if (o.Single)
        return "To determine the best team of " + std::to_string(shape.TeamSize) + tail;
    if (o.Some)
        return "To determine the best " + std::to_string(shape.TeamCount) + " teams of " +
               std::to_string(shape.TeamSize) + tail;
    if (o.ByAmountTeams)
        return "To determine the best " + std::to_string(shape.TeamCount) + " teams" + tail;
    return "To determine the best teams of " + std::to_string(shape.TeamSize) + tail;
}

ObjectiveForm LoadObjectiveForm(PoolState& pool, const Objective& o) {
    BuildPositionList(pool);
    ObjectiveForm f;
    f.positionChoices.reserve(pool.PositionList.size() + 1);
    for (const auto& position : pool.PositionList)
        f.positionChoices.push_back(position.Text());
    f.positionChoices.emplace_back(NoneChoice);

    // The search stops before the trailing NoneChoice, so only positions of this pool count as
    // matches. The slot is trimmed before it is compared.
    const auto positionsEnd = f.positionChoices.end() - 1;
    for (int i = 0; i < StructureListCount; ++i) {
        const std::string slot(TrimSpaces(o.StructureSlots[i]));
        // A slot chosen in another pool names no position of this one: the list shows
        // "NONE" rather than a choice it cannot offer.
        const bool shown = HasAsciiLetterOrDigit(slot) &&
                           std::find(f.positionChoices.begin(), positionsEnd, slot) != positionsEnd;
        f.cboPosition[i] = shown ? slot : NoneChoice;
    }

    f.optOnePerson = o.OnePerson;
    f.optSingle = o.Single;
    f.optMultiple = o.Multiple;
    f.optEveryone = o.Everyone;
    f.optSome = o.Some;
    f.optAmountTeamsDesired = o.ByAmountTeams;
    f.optPeoplePerTeam = o.ByPeoplePerTeam;
    f.txtOneTeamOf = NumberText(o.OneTeamOf);
    f.txtAmountTeamsDesired = {NumberText(o.AmountTeamsDesired),
                               NumberText(o.SomeAmountTeamsDesired)};
    f.txtPeoplePerTeam = {NumberText(o.PeoplePerTeam), NumberText(o.SomePeoplePerTeam)};
    // The enabled states are restored as they stood at the last OK, not rederived from the
    // options.
    f.enabled = o.ControlEnabled;
    f.modified = false;
    return f;
}

void ChooseOnePerson(ObjectiveForm& f) {
    ChooseOuter(f, true, false, false);
    // MultipleRule runs first and clears txtOneTeamOf. SingleRule then disables every
    // multiple-team control, and because optSingle is false here, nothing is re-enabled.
    MultipleRule(f);
    SingleRule(f);
}

void ChooseSingle(ObjectiveForm& f) {
    ChooseOuter(f, false, true, false);
    SingleRule(f);
}

void ChooseMultiple(ObjectiveForm& f) {
    ChooseOuter(f, false, false, true);
    MultipleRule(f);
}

void ChooseEveryone(ObjectiveForm& f) {
    f.optEveryone = true;
    f.optSome = false;
    f.modified = true;
    EveryoneRule(f);
}

void ChooseAmountTeams(ObjectiveForm& f) {
    f.optAmountTeamsDesired = true;
    f.optPeoplePerTeam = false;
    f.modified = true;
    AmountTeamsRule(f.enabled);
}

void ChoosePeoplePerTeam(ObjectiveForm& f) {
    f.optAmountTeamsDesired = false;
    f.optPeoplePerTeam = true;
    f.modified = true;
    PeoplePerTeamRule(f.enabled);
}

void ChooseSome(ObjectiveForm& f) {
    f.optEveryone = false;
    f.optSome = true;
    f.modified = true;
    SomeRule(f.enabled);
}

void ChoosePosition(ObjectiveForm& f, int list, const std::string& text) {
    if (list < 0 || list >= StructureListCount)
        return;
    f.cboPosition[list] = text;
    f.modified = true;
}

std::string& TextOf(ObjectiveForm& f, NumberBox box) {
    switch (box) {
    case NumberBox::OneTeamOf:
        return f.txtOneTeamOf;
    case NumberBox::AmountTeams0:
        return f.txtAmountTeamsDesired[0];
    case NumberBox::PeoplePerTeam0:
        return f.txtPeoplePerTeam[0];
    case NumberBox::AmountTeams1:
        return f.txtAmountTeamsDesired[1];
    case NumberBox::PeoplePerTeam1:
        return f.txtPeoplePerTeam[1];
    }
    // Reached only for a NumberBox value outside the enum.
    return f.txtOneTeamOf;
}

bool NumberKeyTaken(ObjectiveForm& f, char key) {
    // Even a rejected key marks the form as modified.
    f.modified = true;
    return IsDigit(key) || key == '\b';
}

bool PressKey(ObjectiveForm& f, NumberBox box, char key) {
    if (!NumberKeyTaken(f, key))
        return false;
    std::string& text = TextOf(f, box);
    if (key == '\b') {
        // A backspace in an empty box changes nothing and reports false.
        if (text.empty())
            return false;
        text.pop_back();
        return true;
    }
    if (text.size() >= NumberBoxWidth)
        return false;
    text.push_back(key);
    return true;
}

void SetNumberText(ObjectiveForm& f, NumberBox box, std::string_view text) {
    std::string digits;
    // Drops every non-digit and keeps the first three digits: "1a2b34" becomes "123".
    for (char c : text)
        if (IsDigit(c) && digits.size() < NumberBoxWidth)
            digits.push_back(c);
    TextOf(f, box) = std::move(digits);
    f.modified = true;
}

int StructureListsFor(const Objective& o) {
    int k = 0;
    if (o.OnePerson)
        k = 1;
    else if (o.Single)
        k = o.OneTeamOf;
    else if (o.Some)
        k = o.SomePeoplePerTeam;
    else if (o.ByPeoplePerTeam)
        k = o.PeoplePerTeam;
    // A size over the list count is capped: 15 people per team gives 12 lists. Everyone by amount
    // of teams gives 0.
    return std::min(k, StructureListCount);
}

bool TakesNoStructure(const Objective& o) {
    // The one kind StructureListsFor gives no lists for by its kind alone.
    return !o.OnePerson && !o.Single && !o.Some && !o.ByPeoplePerTeam;
}

int StructureListsToEnable(const ObjectiveForm& f) {
    return StructureListsFor(ObjectiveOf(f));
}

void ApplyStructureTimer(ObjectiveForm& f) {
    const int k = StructureListsToEnable(f);
    for (int i = 0; i < StructureListCount; ++i)
        f.enabled.cboPosition[i] = i < k;
}

Objective ObjectiveOf(const ObjectiveForm& f) {
    // Structure, StructureSlots and ControlEnabled keep their defaults here. The form overload of
    // ApplyObjective fills them in.
    Objective o;
    o.OnePerson = f.optOnePerson;
    o.Single = f.optSingle;
    o.Multiple = f.optMultiple;
    o.Everyone = f.optEveryone;
    o.Some = f.optSome;
    o.ByAmountTeams = f.optAmountTeamsDesired;
    o.ByPeoplePerTeam = f.optPeoplePerTeam;
    o.OneTeamOf = NumberOf(f.txtOneTeamOf);
    o.AmountTeamsDesired = NumberOf(f.txtAmountTeamsDesired[0]);
    o.SomeAmountTeamsDesired = NumberOf(f.txtAmountTeamsDesired[1]);
    o.PeoplePerTeam = NumberOf(f.txtPeoplePerTeam[0]);
    o.SomePeoplePerTeam = NumberOf(f.txtPeoplePerTeam[1]);
    return o;
}

Status CheckObjective(const SetupState& setup, const Objective& o) {
    const auto refuse = [](const char* message) { return Status(Error{"", message}); };
    const char* teamsMissing = "Please enter the amount of teams desired.";
    const char* sizeMissing = "Please enter the amount of employees per team desired.";
    if (o.Multiple && o.Everyone) {
        if (o.ByAmountTeams && o.AmountTeamsDesired == 0)
            return refuse(teamsMissing);
        if (o.ByPeoplePerTeam && o.PeoplePerTeam == 0)
            return refuse(sizeMissing);
    }
    if (o.Multiple && o.Some) {
        if (o.SomeAmountTeamsDesired == 0)
            return refuse(teamsMissing);
        if (o.SomePeoplePerTeam == 0)
            return refuse(sizeMissing);
    }
    // The three missing-number messages are checked in this order before the grid limit, so the
    // first empty box found is the one reported.
    if (o.Single && o.OneTeamOf == 0)
        return refuse("Please enter the amount of employees in this team desired.");

    // Counts at least one person, as ShapeFor requires, so an objective can be checked before
    // anyone is checked.
    const TeamShape shape = ShapeFor(o, std::max(setup.Available.CheckedCount(), 1));
    return CheckGridShape(shape.TeamCount, shape.TeamSize);
}

Status CheckObjective(const SetupState& setup, const ObjectiveForm& f) {
    return CheckObjective(setup, ObjectiveOf(f));
}

Status ApplyObjective(TeamState& teams, SetupState& setup, Objective o) {
    const TeamShape shape = ShapeFor(o, std::max(setup.Available.CheckedCount(), 1));
    setup.Controls.ObjectiveText = DescriptionFor(o, shape);
    // The structure is what the lists the objective offers name.
    o.Structure.clear();
    for (int i = 0; i < StructureListsFor(o); ++i) {
        const std::string& slot = o.StructureSlots[i];
        // Only the lists the objective offers count, and slots without a letter or digit are
        // skipped. Structure can therefore be shorter than StructureListsFor.
        if (HasAsciiLetterOrDigit(slot))
            o.Structure.push_back(slot);
    }
    // The objective and description are stored before the reshape, so they stay set even when
    // ShapeTeams returns a failure status.
    setup.Objective = std::move(o);
    Status reshaped = ShapeTeams(teams, shape.TeamCount, shape.TeamSize, GridFit::Empty);
    ClearParticipantList(teams);
    setup.Gains.reset();
    return reshaped;
}

Status ApplyObjective(TeamState& teams, SetupState& setup, ObjectiveForm& f) {
    // The lists' enabled states are kept with the objective; bring them up to the numbers
    // now typed, as the next timer tick would, so a quick OK cannot keep a stale count.
    ApplyStructureTimer(f);
    Objective o = ObjectiveOf(f);
    for (int i = 0; i < StructureListCount; ++i) {
        const std::string shown(TrimSpaces(f.cboPosition[i]));
        // The list's NONE choice is stored as an empty slot, the form Objective uses for "NONE".
        o.StructureSlots[i] = shown == NoneChoice ? std::string() : shown;
    }
    o.ControlEnabled = f.enabled;
    f.modified = false;
    return ApplyObjective(teams, setup, std::move(o));
}

bool TakeSavePrompt(ObjectiveForm& f) {
    // Reports whether the form was modified and resets the flag, so a second close without edits
    // does not ask again.
    const bool ask = f.modified;
    f.modified = false;
    return ask;
}

void KeepRefusedEdits(ObjectiveForm& f) {
    f.modified = true;
}

} // namespace qc
