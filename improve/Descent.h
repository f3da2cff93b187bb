#pragma once

// Inside the improvement (Improve.h is its interface).

#include "improve/Budget.h"
#include "improve/TeamModel.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace qc::improve {

// The local search: takes, person by person, the allowed swap that raises the sum most,
// checked in exact integers, until no swap raises it.
class Descent {
public:
    Descent(TeamModel& model, Budget& budget);

    // Descends from the teams as they stand until a full pass over everyone finds no swap,
    // adding the sum's estimated rise to `rise`. Returns false when the budget ends it first.
    bool Run(double& rise);

private:
    bool Descend(std::vector<int>& waiting, double& rise);
    void Queue(int p, std::vector<int>& waiting);
    std::pair<int, double> BestPartner(int x);
    void Swap(int x, int y);
    void RefreshLeaving(int t);

    TeamModel& model_;
    Budget& budget_;
    std::vector<bool> queued_;
    std::uint64_t swaps_ = 0;
    std::vector<double> leaving_; // per movable person, estimated (see BestPartner)
    // BestPartner's weights of a candidate's welcomes and own levels, kept between calls.
    std::vector<double> welcomesWeight_, ownWeight_;
};

} // namespace qc::improve
