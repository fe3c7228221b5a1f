/*
 * Settles a waiting peer change and empties the element lists that a load fills again, leaving the
 * options alone.
 */
#include "settings/SettingsRecords.h"

namespace brennot::settings {

bool ExtSenderRecord::ConfirmPendingPeer()
{
    if (!peerChangePending) return false;
    peer = pendingPeer;
    // Also clears the waiting name after a confirmation, so `peer` must have been copied before
    // this call.
    RejectPendingPeer();
    return true;
}

void ExtSenderRecord::RejectPendingPeer()
{
    pendingPeer.clear();
    peerChangePending = false;
}

void SourceRecords::ClearElements()
{
    ledConnections.clear();
    markerConnections.clear();
    fibres.clear();
    sequences.clear();
    events.clear();
    combinations.clear();
}

void ProgramRecords::ClearElements()
{
    globalCombinations.clear();
    inputEvents.clear();
    threeD.connections.clear();
    analysisElements = AnalysisElements{};
    for (SourceRecords& s : sources) s.ClearElements();
}

}  // namespace brennot::settings
