#pragma once

// Inside the improvement (Improve.h is its interface).

#include "improve/Budget.h"
#include "improve/TeamModel.h"

#include <vector>

namespace qc::improve {

// What comes before the search, and before any gain, where rules between people bind: the
// groups kept together in a team are marked (TeamModel::MarkGroups), the rules the teams
// break are mended where a swap can, and then the people a rule kept out of the teams take
// their empty places where no rule keeps them out any more.
class Mending {
public:
    Mending(TeamModel& model, Budget& budget);

    void Run();

private:
    bool MendOne();
    void BringIn();
    void MakeRoom(int z);
    std::vector<int> UnitOf(int p, const std::vector<bool>& seated) const;

    TeamModel& model_;
    Budget& budget_;
};

} // namespace qc::improve
