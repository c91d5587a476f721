#pragma once
// What the digital-modes window shows for each transmit state of the modem, and the
// countdown of the tuning tone.
#include <QString>
#include <optional>

namespace zvk::radio {

// The effects of one transmit state on the window. Unset members leave the control as it
// is.
struct TxStateView
{
    bool btnTxDown = false;                 // BtnTX is down exactly while not receiving
    std::optional<QString> btnTxCaption;    // "TX", "RX", "ReqRX", "Tone"
    std::optional<QString> tuneCaption;     // "TUNE", "Wait"
    std::optional<bool> tuneDown;
    bool stopTune = false;                  // the tone countdown stops
    bool backToReceive = false;             // send pointer 0, transmit window emptied, speed label "----"
    std::optional<unsigned> rxColour;       // insertion colour of the receive window, 0xRRGGBB
};

// States: 0 receive, 1 transmit, 2 return requested, 3 waiting, anything else the tone.
TxStateView txStateView(int wState);

// The tuning tone runs 20 seconds, counted down once a second.
class TuneCountdown
{
public:
    static constexpr int kSeconds = 20;
    void start() { m_left = kSeconds; }
    void stop() { m_left = 0; }
    bool running() const { return m_left > 0; }
    int left() const { return m_left; }
    // One second gone: the seconds left (0: the tone ends now).
    int tick()
    {
        if (m_left > 0)
            --m_left;
        return m_left;
    }

private:
    int m_left = 0;
};

} // namespace zvk::radio
