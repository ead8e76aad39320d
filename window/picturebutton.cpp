#include "window/picturebutton.h"

#include "window/panelcolor.h"
#include "window/pictures.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <utility>

namespace {

const QColor kForeColor(0, 0, 0);
// White: a new button's state colour, until the window first makes it usable or unusable.
constexpr quint32 kInitialStateColor = 0xFFFFFF;
const QSize kPictureSize(32, 32);
constexpr int kPictureMargin = 6;

QColor colorFromValue(quint32 value) {
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

QFont captionFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.25);
    return font;
}

} // namespace

PictureButton::PictureButton(const QString& caption, const QString& pictureName, QWidget* parent)
    : QAbstractButton(parent)
    , m_pictureName(pictureName)
    , m_stateColorValue(kInitialStateColor) {
    setText(caption);
    setFont(captionFont());
    setFocusPolicy(Qt::StrongFocus);
    describeUsability();
}

void PictureButton::setTag(const QString& text) {
    m_tagText = text;
    describeUsability();
}

bool PictureButton::usable() const {
    return m_tagText == QLatin1String("ON");
}

void PictureButton::setStateColor(quint32 colorValue) {
    m_stateColorValue = colorValue;
    update();
}

void PictureButton::setPointerCode(int code) {
    m_pointer = code;
    applyPointer();
}

void PictureButton::setCustomPointer(const QCursor& cursor) {
    m_customPointer = cursor;
    applyPointer();
}

void PictureButton::setRaised(bool on) {
    m_raisedEdge = on;
    update();
}

void PictureButton::setPictureInColor(bool on) {
    m_colorPicture = on;
    update();
}

QSize PictureButton::sizeHint() const {
    return QSize(113, 41);
}

QRect PictureButton::captionArea() const {
    QRect area = rect().adjusted(1, 1, -1, -1);
    area.setLeft(area.left() + kPictureMargin + kPictureSize.width());
    return area;
}

// Qt's enabled state stays on, so a screen reader would announce every button as usable.
void PictureButton::describeUsability() {
    setAccessibleDescription(usable() ? QString() : tr("Not available"));
}

void PictureButton::applyPointer() {
    if (m_pointer == kCustomPointer && m_customPointer)
        setCursor(*m_customPointer);
    else
        unsetCursor();
}

void PictureButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kPanelColor);

    const QRect face = rect().adjusted(1, 1, -1, -1);
    drawFace(painter, face);

    // A pressed button shows its content one pixel down and right, as if pushed in.
    const QRect content = isDown() ? face.translated(1, 1) : face;
    const QPixmap image = shownPicture();
    const QPoint picturePlace(content.left() + kPictureMargin,
                              content.top() + (content.height() - kPictureSize.height()) / 2);
    painter.drawPixmap(picturePlace, image);

    painter.setPen(kForeColor);
    painter.drawText(isDown() ? captionArea().translated(1, 1) : captionArea(), Qt::AlignCenter,
                     text());

    // Drawn whenever the button has the focus, also after a mouse click: the desktop style would
    // show it only after keyboard navigation.
    if (hasFocus()) {
        painter.setPen(QPen(kForeColor, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(face.adjusted(3, 3, -4, -4));
    }
}

void PictureButton::drawFace(QPainter& painter, const QRect& face) const {
    const QColor faceColor = colorFromValue(m_stateColorValue);
    painter.fillRect(face, faceColor);
    QColor topLeft = faceColor.darker(140);
    QColor bottomRight = topLeft;
    if (m_raisedEdge) {
        // Light from the top left; a pressed button turns the edge around.
        topLeft = faceColor.lighter(150);
        bottomRight = faceColor.darker(200);
        if (isDown())
            std::swap(topLeft, bottomRight);
    }
    // Filled bands, not pen lines: they share the face's own edges at any scale, where a line
    // through pixel centres lands inside the face at 1x and apart from it at fractional scales.
    painter.fillRect(QRect(face.topLeft(), QSize(face.width(), 1)), topLeft);
    painter.fillRect(QRect(face.topLeft(), QSize(1, face.height())), topLeft);
    painter.fillRect(QRect(face.left(), face.bottom(), face.width(), 1), bottomRight);
    painter.fillRect(QRect(face.right(), face.top(), 1, face.height()), bottomRight);
}

QPixmap PictureButton::shownPicture() {
    if (m_picture.isNull() || m_picture.devicePixelRatio() != devicePixelRatioF())
        m_picture = pictures::render(m_pictureName, kPictureSize, devicePixelRatioF());
    if (m_colorPicture)
        return m_picture;
    QStyleOption option;
    option.initFrom(this);
    return style()->generatedIconPixmap(QIcon::Disabled, m_picture, &option);
}
