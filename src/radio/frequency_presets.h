#pragma once
// The calling-frequency presets of the digital modes and the six frequency memories.
//
// Presets: 50 items "<kHz>.000 <BPSK|RTTY>" after the prompt item; each carries the band
// and the mode ("PSK" or "RTTY") the entry panel takes when no rig link tunes the rig.
// Memories "M1".."M6": a frequency in whole kHz (digits only, at most 6), kept under the
// keys of the same names in config.ini; an empty value is an empty memory.
#include <QString>
#include <QStringList>
#include <optional>

namespace zvk {

class ConfigStore;

namespace presets {

constexpr const char *kPrompt = "Selecciona una frecuencia...";
constexpr int kMemories = 6;

// The chooser's items, the prompt first.
const QStringList &items();

struct Preset
{
    qint64 khz = 0;
    QString band;
    QString mode;
};
// The preset of an item text; nullopt for the prompt or a text that is no preset.
std::optional<Preset> presetOf(const QString &item);

// The band of a memory frequency (whole kHz); empty when no range holds it.
QString memoryBand(qint64 khz);
// True when a memory text is acceptable: 1 to 6 digits.
bool isMemoryText(const QString &text);

// The memory keys and their stored texts.
QString memoryKey(int n); // "M1".."M6"
QString loadMemory(const ConfigStore &store, int n);
bool saveMemory(ConfigStore &store, int n, const QString &text);

} // namespace presets
} // namespace zvk
