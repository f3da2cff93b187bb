/*
 * Copies the model's estimates into flat rows. Each person's row holds the welcomes in [0, width)
 * and the own levels in [width, 2 width); each team's row holds its sums laid out the same way.
 * The width rounds the model's up to whole lanes, for example 5 to 8, and the padding stays zero,
 * so the lane loops add nothing for it.
 */
#include "improve/Heat.h"

#include <algorithm>

namespace qc::improve {

Heat::Heat(const TeamModel& model) : width((model.Width() + kLanes - 1) / kLanes * kLanes) {
    const std::size_t row = Row();
    const std::size_t count = model.Persons().size();
    people.assign(count * row, 0);
    teams.assign(model.Teams().size() * row, 0);
    for (std::size_t p = 0; p < count; ++p) {
        std::copy_n(model.WelcomesEstimate(p), model.Width(), &people[p * row]);
        std::copy_n(model.OwnEstimate(p), model.Width(), &people[p * row + width]);
        self.push_back(static_cast<double>(model.Self(p)));
        required.push_back(static_cast<double>(model.Required(p)));
    }
    for (std::size_t t = 0; t < model.Teams().size(); ++t) {
        const TeamModel::Team& team = model.Teams()[t];
        std::copy_n(team.welcomesEstimate.data(), model.Width(), &teams[t * row]);
        std::copy_n(team.ownEstimate.data(), model.Width(), &teams[t * row + width]);
        pairWeight.push_back(team.pairWeight);
        requiredWeight.push_back(team.requiredWeight);
    }
}

} // namespace qc::improve
