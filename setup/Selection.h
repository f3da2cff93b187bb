#pragma once

#include "pool/Result.h"

#include <string>

namespace qc {

struct Primary;

// The Available list, manual placement and the results box. Each operation leaves
// Primary.Controls as the main window is to show it; a returned error is a message for
// the user (a file failure names the file and the reason).

// Rebuilds the Available list from the pool file, empties the grid, resets the team
// commands and reloads the attribute set.
Status Refresh(Primary& p);

// The item-check reaction for item `index` set to `checked`. A check that would take the
// grid past its limit is refused: the item stays unchecked and the limit is returned.
Status ItemCheck(Primary& p, int index, bool checked);

// Checks every item in list order; stops at the first refusal and returns it.
Status SelectAll(Primary& p);
void ClearAll(Primary& p);

// The chosen team of cboTeamForSelected (index 0 is team "1").
void ChooseTeam(Primary& p, int index);

// Places the checked people into the chosen team; returns "Your desired team is full."
// when a person does not fit (those placed before stay placed).
Status Place(Primary& p);

// Empties the grid and the participants and rebuilds the list.
Status Reset(Primary& p);

// Rewrites Controls.Results from the grid and switches the simulator controls.
void ResultsText(Primary& p);
// The results box text alone.
std::string ResultsTextOf(const Primary& p);

void FillTeamCombo(Primary& p);
// Controls.IncludeCaption from the checked count.
void UpdateIncludeCaption(Primary& p);

} // namespace qc
