/*
 * Renders the SVG logo resource into square, transparent, antialiased pixmaps, and gathers seven
 * of them, from 16 to 256 pixels, into the program's icon.
 */
#include "core/windows/program_logo.h"

#include <QPainter>
#include <QSvgRenderer>

namespace zvk {

QPixmap programLogo(int size)
{
    QSvgRenderer svg(QStringLiteral(":/zvk/logo.svg"));
    // An invalid resource or a size of zero or less gives a null pixmap.
    if (!svg.isValid() || size <= 0)
        return QPixmap();
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    svg.render(&p, QRectF(0, 0, size, size));
    return pm;
}

QIcon programIcon()
{
    QIcon icon;
    for (int s : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(programLogo(s));
    return icon;
}

} // namespace zvk
