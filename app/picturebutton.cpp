#include "app/picturebutton.h"

#include "app/panelcolor.h"
#include "app/pictures.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <utility>

namespace {

const QColor foreColor(0, 0, 0);
// White: a new button's state colour, until the window first makes it usable or unusable.
constexpr quint32 kInitialStateColor = 0xFFFFFF;
const QSize pictureSize(32, 32);
constexpr int pictureMargin = 6;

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
    , pictureName(pictureName)
    , stateColorValue(kInitialStateColor) {
    setText(caption);
    setFont(captionFont());
    setFocusPolicy(Qt::StrongFocus);
    describeUsability();
}

void PictureButton::setTag(const QString& text) {
    tagText = text;
    describeUsability();
}

bool PictureButton::usable() const {
    return tagText == QLatin1String("ON");
}

void PictureButton::setStateColor(quint32 colorValue) {
    stateColorValue = colorValue;
    update();
}

void PictureButton::setPointerCode(int code) {
    pointer = code;
    applyPointer();
}

void PictureButton::setCustomPointer(const QCursor& cursor) {
    customPointer = cursor;
    applyPointer();
}

void PictureButton::setRaised(bool on) {
    raisedEdge = on;
    update();
}

void PictureButton::setPictureInColor(bool on) {
    colorPicture = on;
    update();
}

QSize PictureButton::sizeHint() const {
    return QSize(113, 41);
}

// Qt's enabled state stays on, so a screen reader would announce every button as usable.
void PictureButton::describeUsability() {
    setAccessibleDescription(usable() ? QString() : QStringLiteral("Not available"));
}

void PictureButton::applyPointer() {
    if (pointer == CustomPointer && customPointer)
        setCursor(*customPointer);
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
    const QPoint picturePlace(content.left() + pictureMargin,
                              content.top() + (content.height() - pictureSize.height()) / 2);
    painter.drawPixmap(picturePlace, image);

    QRect captionArea = content;
    captionArea.setLeft(picturePlace.x() + pictureSize.width());
    painter.setPen(foreColor);
    painter.drawText(captionArea, Qt::AlignCenter, text());

    // Drawn whenever the button has the focus, also after a mouse click: the desktop style would
    // show it only after keyboard navigation.
    if (hasFocus()) {
        painter.setPen(QPen(foreColor, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(face.adjusted(3, 3, -4, -4));
    }
}

void PictureButton::drawFace(QPainter& painter, const QRect& face) const {
    const QColor faceColor = colorFromValue(stateColorValue);
    painter.fillRect(face, faceColor);
    QColor topLeft = faceColor.darker(140);
    QColor bottomRight = topLeft;
    if (raisedEdge) {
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
    if (picture.isNull() || picture.devicePixelRatio() != devicePixelRatioF())
        picture = pictures::render(pictureName, pictureSize, devicePixelRatioF());
    if (colorPicture)
        return picture;
    QStyleOption option;
    option.initFrom(this);
    return style()->generatedIconPixmap(QIcon::Disabled, picture, &option);
}
