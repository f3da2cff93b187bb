#pragma once

#include "pool/Records.h"
#include "pool/TeamState.h"
#include "rules/Rules.h"
#include "setup/Objective.h"
#include "teamset/TeamSet.h"

#include <chrono>
#include <string>
#include <vector>

namespace qc::test {

// A small pool with what a set must carry through: labels with a comma, a quote, a tab,
// accents and the euro sign (Windows-1252 in the pool, UTF-8 in the file), twins, and a
// label two people share; and its teams, three of three, part by hand, part recommended,
// with empty places, people in play but not placed, one listed but not in play, and rules.
//
//   1 Lee, Ann (Clerk)       team 1 place 1, by hand
//   2 Kim, Bo                team 1 place 2
//   3 Müller, Jörg (Café €)  team 2 place 1
//   4 O"Neil, Sam            team 2 place 2
//   5 Doe, Jr, Jon           team 3 place 2
//   6 Wu, Po                 team 2 place 3, by hand   } twins
//   7 Wu, Po                 team 3 place 3            }
//   8 Sun, Li                not placed
//   9 Zed (notes "one")      listed, not in play       } one label, two people
//  10 Tab<TAB>by             not placed
//  11 Zed (notes "two")      listed, not in play       }
struct Sample {
    Sample();

    std::string PoolPath = "/home/ann/Pools/Sales.qcp";
    ProfileTable Table;
    TeamState Teams;
    qc::Objective Objective;
    RuleSet Rules;
    std::vector<int> Listed; // the Available list's records
    std::chrono::sys_seconds Saved;

    TeamSet Set() const;
};

// The teams as the sample holds them, by record number: 0 for an empty place.
std::vector<std::vector<int>> Places(const TeamState& teams, const ProfileTable& table);

} // namespace qc::test
