/*
 * Shows a preview of the selected contact's QSL card and lets the user save it as a JPEG or mail
 * it. CardView paints a CardLayout and an optional picture pointer owned by TForm45, and reports
 * mouse activity. TForm45 rebuilds the layout in aplica from the ajustes, llamadaPropia and
 * filaSeleccionada callbacks, reloading the picture only when asked or when its path changes. A
 * mail is sent on a worker thread; its result comes back through a queued call to terminaEnvio,
 * and a shared Answer lets the destructor finish a send still running.
 */
#include "printing/qsl/windows/qsl_canvas_window.h"

#include "printing/qsl/qsl_log.h"

#include "core/navigation.h"
#include "core/windows/forms.h"
#include "core/windows/messages.h"
#include "platform/data_folder.h"
#include "platform/prompter.h"
#include "platform/text_file.h"
#include "platform/widgets.h"

#include <QApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>

using namespace zvk::qsl;
using zvk::say;

CardView::CardView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Card"));
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

void CardView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Smooth scaling is needed only when there is a picture to shrink.
    if (picture && !picture->isNull() && layout.cardPx.isValid())
        p.setRenderHint(QPainter::SmoothPixmapTransform);
    // A screen smaller than the card shows it whole, smaller.
    if (!layout.cardPx.isEmpty()) {
        // k is the smallest of 1 and the two size ratios. For example, a card 600 pixels wide in a
        // 450-pixel widget gives 0.75 and is drawn at three quarters size; a larger widget never
        // enlarges the card.
        const double k = std::min({1.0, double(width()) / layout.cardPx.width(), double(height()) / layout.cardPx.height()});
        if (k < 1.0)
            p.scale(k, k);
    }
    paintCard(p, layout, picture);
}

// Any move or press over the card emits touched, which the window connects to muestraImagen, so a
// picture hidden by ocultaImagen comes back.
void CardView::mouseMoveEvent(QMouseEvent *e)
{
    QWidget::mouseMoveEvent(e);
    emit touched();
}

void CardView::mousePressEvent(QMouseEvent *e)
{
    QWidget::mousePressEvent(e);
    emit touched();
}

TForm45::TForm45(QWidget *parent) : FormWindow(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("Form45"));
    setWindowTitle(QStringLiteral("Vista Previa PrintQSL"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    Card = new CardView;
    connect(Card, &CardView::touched, this, &TForm45::muestraImagen);
    SpeedButton1 = zvk::named<QPushButton>("SpeedButton1", QStringLiteral("Guardar QSL Digital"));
    SpeedButton2 = zvk::named<QPushButton>("SpeedButton2", QStringLiteral("Enviar y Confirmar por Email"));
    for (QPushButton *b : {SpeedButton1, SpeedButton2})
        b->setFixedHeight(kButtonHeight);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Card, 1);
    layout->addWidget(SpeedButton1);
    layout->addWidget(SpeedButton2);
    connect(SpeedButton1, &QPushButton::clicked, this, &TForm45::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TForm45::SpeedButton2Click);
}

TForm45::~TForm45()
{
    if (!m_worker)
        return;
    // A mail still going out when the program closes: its answer is waited for, and a card
    // that went out is told (its mark then waits for the next opening of its log book).
    m_worker->wait();
    // The thread writes result before it ends, and wait() has returned, so reading it here does
    // not race.
    if (m_answer && m_answer->result.ok)
        emit correoEnviado(m_answer->card);
}

// Every showing reloads the picture from disk, so a file changed while the window was hidden is
// picked up.
void TForm45::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    aplica(true);
}

std::vector<QString> TForm45::filaActual() const
{
    return filaSeleccionada ? filaSeleccionada() : std::vector<QString>();
}

// Unset callbacks give default settings and an empty own call; without a screen the layout is
// built at 96 dpi.
CardLayout TForm45::tarjetaDe(const zvk::Contact &c) const
{
    const QslSettings s = ajustes ? ajustes() : QslSettings();
    const int dpi = screen() ? int(std::lround(screen()->logicalDotsPerInch())) : 96;
    return buildLayout(s, c, llamadaPropia ? llamadaPropia() : QString(), dpi);
}

void TForm45::aplica(bool recargaImagen)
{
    const CardLayout l = tarjetaDe(zvk::Contact::fromCells(filaActual()));

    // A failed read keeps the previous image. The path is still recorded, so the same failing file
    // is retried only when a reload is forced.
    if (recargaImagen || l.picture != m_picturePath) {
        QImage img;
        if (!l.picture.isEmpty() && QImageReader(l.picture).read(&img)) {
            m_picture = img;
        } else if (isVisible()) {
            say(QString::fromUtf8(kNoImage)); // the previous picture stays
        }
        m_picturePath = l.picture;
    }
    Card->layout = l;
    // A hidden or never-loaded picture leaves the card drawing only its fields.
    Card->picture = m_pictureHidden || m_picture.isNull() ? nullptr : &m_picture;

    // The card's size where the screen holds it, kept on the screen.
    const QPoint at = m_place.value_or(geometry().topLeft());
    const QSize wanted = canvasWindowSize(l.cardPx);
    // The wanted size is shrunk to fit the available area of the screen at that point, frame
    // included. The window is placed only when a place was asked for, the user has moved it, or it
    // is already on screen, and the requested place is used once.
    setFixedSize(zvk::fitWithinArea(wanted, zvk::availableAreaFor(QRect(at, wanted)), zvk::frameAround(this)));
    if (m_place || testAttribute(Qt::WA_Moved) || zvk::isOnScreen(this))
        zvk::placeClient(this, at);
    m_place.reset();
    Card->update();
}

// While hidden, the place waits in m_place until the next aplica, which a later showing runs.
void TForm45::colocaEn(const QPoint &topLeft)
{
    m_place = topLeft;
    if (isVisible())
        aplica();
}

void TForm45::sigueSeleccion()
{
    if (isVisible())
        aplica();
}

// The image stays loaded; only the card's pointer is cleared, so muestraImagen can restore it
// without reading the file again.
void TForm45::ocultaImagen()
{
    m_pictureHidden = true;
    Card->picture = nullptr;
    Card->update();
}

void TForm45::muestraImagen()
{
    if (!m_pictureHidden)
        return;
    m_pictureHidden = false;
    Card->picture = m_picture.isNull() ? nullptr : &m_picture;
    Card->update();
}

// The card is printed without its picture, only the overprinted fields.
bool TForm45::imprime(QPrinter &printer)
{
    aplica(); // the card of the contact selected now
    return printCard(printer, Card->layout, nullptr);
}

void TForm45::SpeedButton1Click()
{
    aplica(); // the card of the contact selected now
    // The JPEG is rendered at the card's own pixel size with the picture, whatever size the
    // preview is shown at.
    const QImage img = renderCard(Card->layout, m_picture.isNull() ? nullptr : &m_picture, Card->layout.cardPx);
    const QByteArray jpeg = toJpeg(img, kSavedJpegQuality);
    zvk::Prompter *p = zvk::app().prompter;
    if (!p)
        return;
    const auto name = p->saveFileName(QStringLiteral("Guardar QSL Digital"),
                                      QStringLiteral("JPEG Image File (*.jpg)|*.jpg"),
                                      zvk::app().folder ? zvk::app().folder->root() : QString());
    if (!name || name->isEmpty())
        return;
    QString path = *name;
    // A name typed without an extension gets ".jpg", and the overwrite question is asked about
    // that final path.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".jpg");
    if (QFileInfo::exists(path) && !p->askYesNo(QStringLiteral("¿Quieres sobreinscribir archivo?...")))
        return;
    QString error;
    // An empty JPEG also ends in the failure message, with an empty reason.
    if (jpeg.isEmpty() || !zvk::textfile::writeAtomic(path, jpeg, &error))
        p->message(QStringLiteral("No se ha podido guardar la QSL en %1: %2").arg(path, error));
}

void TForm45::SpeedButton2Click()
{
    // m_sending, set below and cleared in terminaEnvio, allows only one send at a time.
    if (m_sending)
        return;
    const std::vector<QString> row = filaActual();
    if (row.empty())
        return; // no contact selected
    // The card that goes out is this contact's, and the canvas shows it.
    const zvk::Contact c = zvk::Contact::fromCells(row);
    // The mailed card is built from this contact directly, not from Card->layout, so it is correct
    // even while the window is hidden and not refreshed.
    const CardLayout card = tarjetaDe(c);
    if (isVisible())
        aplica();
    const QImage *picture = m_picture.isNull() ? nullptr : &m_picture;
    if (isBlankCard(card, picture)) {
        say(QString::fromUtf8(kBlankCard));
        return;
    }
    const auto key = [this](const QString &k) { return leekey ? leekey(k) : QString(); };
    const MailSettings settings = mailSettings(key);
    MailPlan plan = planMail(settings, c, QString::fromLatin1(kSitioFabricante));
    if (!plan.envelope) {
        say(plan.stop);
        if (plan.openSettings)
            zvk::app().navigation().show(QStringLiteral("TForm55"), zvk::Navigation::Modality::Exec);
        return;
    }
    const auto target = targetFor(settings);
    if (!target)
        return; // the port does not read as a number: the send ends here
    plan.envelope->jpeg = mailPicture(card, picture);

    m_sending = true;
    SpeedButton2->setEnabled(false);
    SpeedButton2->setCursor(Qt::BusyCursor);
    // The envelope, the target and the card identity are copied into the thread, so the send never
    // touches the window.
    const Envelope envelope = *plan.envelope;
    const SmtpTarget t = *target;
    // The contact is named by its log book, number and call: the reply marks it there.
    const MailedCard mailed{libroAbierto ? libroAbierto() : QString(), c.number, c.call};
    // If the window is destroyed before the queued call runs, the QPointer is null and
    // terminaEnvio is skipped.
    QPointer<TForm45> self(this);
    auto answer = std::make_shared<Answer>();
    answer->card = mailed;
    m_answer = answer;
    m_worker.reset(QThread::create([self, envelope, t, mailed, answer] {
        const SendResult r = sendMail(t, envelope);
        answer->result = r; // read by the window once the thread has ended
        QMetaObject::invokeMethod(
            qApp, [self, r, mailed] {
                if (self)
                    self->terminaEnvio(r, mailed);
            },
            Qt::QueuedConnection);
    }));
    m_worker->start();
}

// The queued call can arrive just before the thread function returns, so the thread is waited for
// before it is dropped. Clearing m_answer keeps the destructor from announcing this card a second
// time. correoEnviado is emitted only on success, and envioTerminado every time.
void TForm45::terminaEnvio(const SendResult &r, const MailedCard &card)
{
    if (m_worker) {
        m_worker->wait();
        m_worker.reset();
    }
    m_answer.reset();
    m_sending = false;
    SpeedButton2->setEnabled(true);
    SpeedButton2->unsetCursor();
    if (r.ok) {
        emit correoEnviado(card);
        say(QStringLiteral("Correo enviado correctamente a ") + card.call + QStringLiteral("..."));
    } else {
        say(QStringLiteral("Error enviando correo: ") + r.error);
    }
    emit envioTerminado(r.ok);
}
