/*
 * Builds the program-wide state empty: one blank profile and participant, default attributes.
 */
#include "pool/Primary.h"

#include "pool/AttributeSet.h"

namespace qc {

Primary::Primary()
    : ProfileTable(1), AttributeTable(DefaultAttributeSet()), ParticipantList(1), PositionList(1),
      PositionIndex(1, 0), PositionCount(1, 0) {}

} // namespace qc
