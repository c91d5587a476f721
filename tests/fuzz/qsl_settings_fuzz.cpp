// The QSL designer's settings file (printqsl.prt) over any lines: reading never fails
// hard, damaged lines are named within the file's lines, and the settings read write to
// lines that read back to the same settings without damage.
#include "fuzz/fuzz_support.h"
#include "printing/qsl/qsl_settings.h"

using namespace zvk;

namespace {

// The settings but for what only a file written on closing the designer holds.
qsl::QslSettings withoutWindowState(qsl::QslSettings s)
{
    s.eqsl = false;
    s.designerPos.reset();
    s.canvasPos.reset();
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString text = cp1252::decode(fuzz::bytesOf(data, size));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QStringList lines = text.split(u'\n');
    const qsl::ReadResult r = qsl::readLines(lines);
    for (int line : r.damagedLines)
        FUZZ_CHECK(line >= 0 && line <= 68);

    for (const bool withState : {false, true}) {
        const QStringList written = qsl::toLines(r.settings, qsl::Writer::Guardar, withState);
        const qsl::ReadResult back = qsl::readLines(written);
        FUZZ_CHECK_MSG(!back.damaged(), QStringLiteral("line %1 of what was written is damaged")
                                            .arg(back.damagedLines.empty() ? -1 : back.damagedLines.front()));
        if (withState && r.hasWindowState)
            FUZZ_CHECK(back.settings == r.settings);
        FUZZ_CHECK(withoutWindowState(back.settings) == withoutWindowState(r.settings));
        FUZZ_CHECK(qsl::toLines(back.settings, qsl::Writer::Guardar, withState) == written);
    }
    return 0;
}
