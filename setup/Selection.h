#pragma once

#include "pool/PoolState.h"
#include "pool/Records.h"
#include "pool/Result.h"
#include "pool/TeamState.h"
#include "setup/SetupState.h"

#include <string>
#include <vector>

namespace qc {

// The Available list, manual placement and the results box. Each operation leaves
// setup.Controls as the main window is to show it; a returned error is a message for the
// user (a file failure names the file and the reason).

// The list's part of reading the pool again: one unchecked item per profile (none for an
// empty pool), an empty grid of the current shape, nobody in play, and the team commands
// off until something is checked.
Status FillAvailable(const ProfileTable& table, bool poolHasRecords, TeamState& teams,
                     SetupState& setup);

// The item-check reaction for item `index` set to `checked`. A check that would take the
// grid past its limit is refused: the item stays unchecked and the limit is returned.
Status ItemCheck(TeamState& teams, SetupState& setup, int index, bool checked);

// Checks every item in list order; stops at the first refusal and returns it.
Status SelectAll(TeamState& teams, SetupState& setup);
void ClearAll(TeamState& teams, SetupState& setup);

// The chosen team of cboTeamForSelected (index 0 is team "1").
void ChooseTeam(SetupState& setup, int index);

// Places the checked people, as the pool was read, into the chosen team; returns
// "Your desired team is full." when a person does not fit (those placed before stay
// placed). A pool file changed since it was read is refused first, naming the file, with
// nothing placed.
Status Place(const PoolState& pool, TeamState& teams, SetupState& setup);

// The record numbers of the checked items in list order, with each one's list index.
struct CheckedItems {
    std::vector<int> RecordNumbers;
    std::vector<int> ListIndexes;
};
CheckedItems CheckedOf(const AvailableList& list);

// After a recommendation: the placed people (flagged per checked item) leave the list and
// the controls show the teams.
void TakeRecommended(const TeamState& teams, SetupState& setup, const CheckedItems& checked,
                     const std::vector<bool>& placed);

// Rewrites Controls.Results from the grid and the gains kept with it, and switches the
// simulator controls.
void ResultsText(const TeamState& teams, SetupState& setup);
// The same after the teams changed: the gains kept, now those of other teams, are dropped.
void TeamsChanged(const TeamState& teams, SetupState& setup);

void FillTeamCombo(const TeamState& teams, SetupState& setup);
// Controls.IncludeCaption from the checked count.
void UpdateIncludeCaption(SetupState& setup);
// Enables the commands that act on the checked people when any is checked.
void SetSelectionCommands(SetupState& setup);

} // namespace qc
