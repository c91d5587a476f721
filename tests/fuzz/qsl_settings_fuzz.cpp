// The QSL designer's settings file (printqsl.prt) over any lines: reading never fails
// hard, damaged lines are named within the file's lines, every number read lies within
// what a card can hold, and the settings read write to lines that read back to the same
// settings without damage. The card of the settings read is laid out and drawn (at the
// screen's resolution and a printer's), so the arithmetic of placing its texts runs
// under the sanitizers.
#include "fuzz/fuzz_support.h"
#include "printing/qsl/qsl_card.h"
#include "platform/numbers.h"
#include "printing/qsl/qsl_settings.h"

#include <QGuiApplication>
#include <QImage>

using namespace zvk;

namespace {

void ensureApp()
{
    if (QCoreApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "qsl_settings_fuzz";
    static char *argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
}

// The settings but for what only a file written on closing the designer holds.
qsl::QslSettings withoutWindowState(qsl::QslSettings s)
{
    s.eqsl = false;
    s.designerPos.reset();
    s.canvasPos.reset();
    return s;
}

bool within(int v, int limit)
{
    return v >= -limit && v <= limit;
}

bool within(const QString &number, int limit)
{
    const auto v = toInt32(number);
    return v && within(*v, limit);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ensureApp();
    QString text = cp1252::decode(fuzz::bytesOf(data, size));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QStringList lines = text.split(u'\n');
    const qsl::ReadResult r = qsl::readLines(lines);
    for (int line : r.damagedLines)
        FUZZ_CHECK(line >= 0 && line <= 68);

    const qsl::QslSettings &s = r.settings;
    for (const qsl::FieldPlace *p : {&s.fixed[0], &s.fixed[1], &s.fixed[2], &s.fixed[3], &s.fixed[4], &s.fixed[5],
                                     &s.fixed[6], &s.fixed[7], &s.fixed[8], &s.fixed[9], &s.fixed[10], &s.fixed[11],
                                     &s.checker, &s.custom[0], &s.custom[1], &s.custom[2]})
        FUZZ_CHECK(within(p->vertical, qsl::kMaxPixels) && within(p->horizontal, qsl::kMaxPixels));
    for (const QString *n : {&s.note1Width, &s.note2Width, &s.offsetX, &s.offsetY})
        FUZZ_CHECK_MSG(within(*n, qsl::kMaxPixels), *n);
    for (const QString *n : {&s.ownCallSize, &s.otherSize, &s.paraSize, &s.note1Size, &s.note2Size})
        FUZZ_CHECK_MSG(within(*n, qsl::kMaxPoints), *n);
    for (const auto &pos : {s.designerPos, s.canvasPos})
        if (pos)
            FUZZ_CHECK(within(pos->x(), qsl::kMaxWindowPlace) && within(pos->y(), qsl::kMaxWindowPlace));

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

    // The card, as the canvas shows it and as a printer draws it; also straight from the
    // lines as the designer's fields would hold them.
    qsl::QslSettings typed = r.settings;
    if (lines.size() > 1) {
        typed.fixed[qsl::MiIndicativo].vertical = lines[0];
        typed.fixed[qsl::MiIndicativo].horizontal = lines[1];
        typed.fixed[qsl::MiIndicativo].shown = true;
        typed.ownCallSize = lines.size() > 40 ? lines[40] : lines[0];
        typed.note1Width = lines[1];
    }
    Contact contact;
    contact.call = QStringLiteral("EA4ZZ");
    contact.date = QStringLiteral("2026/12/13");
    for (const qsl::QslSettings *card : {&r.settings, static_cast<const qsl::QslSettings *>(&typed)}) {
        for (const int dpi : {96, 600}) {
            const qsl::CardLayout l = qsl::buildLayout(*card, contact, QStringLiteral("EA1ZVK"), dpi);
            for (const qsl::CardElement &e : l.texts)
                FUZZ_CHECK(within(e.pos.x(), qsl::kMaxPixels) && within(e.pos.y(), qsl::kMaxPixels)
                           && within(e.pointSize, qsl::kMaxPoints));
            qsl::renderCard(l, nullptr, QSize(70, 45));
        }
    }
    return 0;
}
