/*
 * Maps a modem transmit-state number to the window changes it implies, leaving unset members
 * alone. btnTxDown is true for every state but 0. State 3 sets only the tune caption.
 */
#include "radio/tx_state.h"

namespace zvk::radio {

TxStateView txStateView(int wState)
{
    TxStateView v;
    v.btnTxDown = wState != 0;
    switch (wState) {
    case 0:
        v.btnTxCaption = QStringLiteral("TX");
        v.tuneCaption = QStringLiteral("TUNE");
        v.tuneDown = true;
        v.stopTune = true;
        v.backToReceive = true;
        v.rxColour = 0xFF0000u;
        break;
    case 1:
        v.btnTxCaption = QStringLiteral("RX");
        v.tuneCaption = QStringLiteral("TUNE");
        v.tuneDown = true;
        v.stopTune = true;
        break;
    case 2:
        v.btnTxCaption = QStringLiteral("ReqRX");
        v.rxColour = 0x008000u;
        break;
    case 3:
        v.tuneCaption = QStringLiteral("Wait");
        break;
    default:
        v.btnTxCaption = QStringLiteral("Tone");
        // Any state not listed is the tuning tone: the button reads "Tone" and the tune button is
        // put up.
        v.tuneDown = false;
        break;
    }
    return v;
}

} // namespace zvk::radio
