/*
 * Checks how PictureButton draws and behaves, and the pictures helpers it uses. The fixture builds
 * one button at its size hint. showUsable sets the state colour, raised face and coloured picture
 * together, the same three values Form1's EnableButton sets. Rendered images are read pixel by
 * pixel to check face colour, edge shading at several device scales, a visible focus mark and the
 * picture's usable look. Other tests cover the accessible description driven by the tag, the
 * pointer chosen by pointer code, and the button staying enabled and clickable in the unusable
 * look.
 */
#include "window/picturebutton.h"
#include "window/pictures.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <utility>

// Lets gtest print colours as #rrggbb names in failures.
void PrintTo(const QColor& colour, std::ostream* out) {
    *out << colour.name().toStdString();
}

namespace {

// A place on the face that neither the picture nor the caption covers.
QPoint faceSpot(const QWidget& button) {
    // Five pixels in from the right and four down: plain face, clear of the edge, the picture and
    // the caption.
    return QPoint(button.width() - 5, 4);
}

class PictureButtonTest : public ::testing::Test {
protected:
    PictureButtonTest() { button.resize(button.sizeHint()); }

    void showUsable(bool usable) {
        button.setStateColor(usable ? 0xFF8474 : 0xFFFFFF);
        button.setRaised(usable);
        button.setPictureInColor(usable);
    }

    QImage look() { return button.grab().toImage(); }

    // The strip from x 4 to 40 inside the edge, taken as the picture's place.
    QImage pictureArea() { return look().copy(QRect(4, 4, 36, button.height() - 8)); }

    PictureButton button{"Login", "login.svg"};
};

// The value is read with red in the low byte and blue in the high byte. 0xFF8474 thus gives red
// 0x74 = 116, green 0x84 = 132 and blue 255. The face must show that colour both raised and flat.
TEST_F(PictureButtonTest, stateColourValueHoldsRedInTheLowByte) {
    const struct {
        quint32 value;
        QColor face;
    } cases[] = {
        {0xFF8474, QColor(116, 132, 255)}, {0xFFFFFF, QColor(255, 255, 255)},
        {0x0000FF, QColor(255, 0, 0)},     {0xFF0000, QColor(0, 0, 255)},
        {0x00FF00, QColor(0, 255, 0)},
    };
    for (const auto& c : cases) {
        for (const bool raised : {false, true}) {
            button.setStateColor(c.value);
            button.setRaised(raised);
            EXPECT_EQ(button.stateColor(), c.value);
            EXPECT_EQ(look().pixelColor(faceSpot(button)), c.face)
                << std::hex << c.value << (raised ? " raised" : " flat");
        }
    }
}

TEST_F(PictureButtonTest, usableAndUnusableLooksDifferAlsoInThePicture) {
    showUsable(true);
    const QImage usable = look();
    const QImage usablePicture = pictureArea();
    showUsable(false);
    EXPECT_NE(look(), usable);
    EXPECT_NE(pictureArea(), usablePicture);

    // The picture alone tells the states apart on the same face.
    showUsable(true);
    const QImage coloured = pictureArea();
    button.setPictureInColor(false);
    EXPECT_NE(pictureArea(), coloured);
}

// The colours met on a straight line from outside the button inwards, each run once.
QList<QColor> colourRuns(const QImage& image, QPoint from, QPoint step, int length) {
    QList<QColor> runs;
    for (QPoint place = from; length-- > 0; place += step) {
        const QColor colour = image.pixelColor(place);
        if (runs.isEmpty() || runs.back() != colour)
            runs << colour;
    }
    return runs;
}

// From each side inwards the pixels must run background, then one band of edge colour, then face.
// The button paints its own outer pixels in the background, and the scale of 1.5 checks that no
// in-between blended colour appears.
TEST_F(PictureButtonTest, edgeLiesOnTheFaceItsOwnOutermostPixelsAtEveryScale) {
    const QColor back(49, 97, 145);
    const struct {
        bool usable;
        bool pressed;
    } looks[] = {{true, false}, {true, true}, {false, false}};
    for (const auto& look : looks) {
        showUsable(look.usable);
        button.setDown(look.pressed);
        // Usable edges are lighter(150) above and left and darker(200) below and right; unusable
        // edges use darker(140) on all sides. Pressing swaps light and dark. Converting through
        // rgb() rounds to the 8 bits per channel the image stores.
        const QColor face = look.usable ? QColor(116, 132, 255) : QColor(Qt::white);
        // As an image holds them: eight bits a channel.
        QColor light = (look.usable ? face.lighter(150) : face.darker(140)).rgb();
        QColor dark = (look.usable ? face.darker(200) : face.darker(140)).rgb();
        if (look.pressed)
            std::swap(light, dark);
        const std::string name = look.usable ? (look.pressed ? "pressed" : "usable") : "unusable";
        for (const qreal scale : {1.0, 1.5, 2.0}) {
            QImage image(button.size() * scale, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(scale);
            button.render(&image);
            const int w = image.width();
            const int h = image.height();
            // Lines through places that neither the picture nor the caption covers.
            const int row = h / 2;
            // Ten logical pixels from the right, clear of the picture and caption. Across scans
            // six logical pixels, enough to cross the background and edge into the face.
            const int column = w - 10 * scale;
            const int across = 6 * scale;
            const struct {
                const char* side;
                QPoint from;
                QPoint step;
                QColor edge;
            } sides[] = {
                {"left", {0, row}, {1, 0}, light},
                {"top", {column, 0}, {0, 1}, light},
                {"right", {w - 1, row}, {-1, 0}, dark},
                {"bottom", {column, h - 1}, {0, -1}, dark},
            };
            for (const auto& side : sides)
                EXPECT_EQ(colourRuns(image, side.from, side.step, across),
                          (QList<QColor>{back, side.edge, face}))
                    << side.side << " at " << scale << ' ' << name;
        }
    }
}

// Only the exact tag "ON" makes the button do anything, whatever it looks like.
TEST_F(PictureButtonTest, tellsScreenReadersWhetherItIsUsableFromItsTag) {
    // The text captured before any tag is set is the unusable description.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&button);
    ASSERT_NE(accessible, nullptr);
    const QString unusable = accessible->text(QAccessible::Description);
    EXPECT_FALSE(unusable.isEmpty()) << "no tag yet";

    for (const bool looksUsable : {false, true}) {
        showUsable(looksUsable);
        // "ON" appears first and last to show the description comes back after other tags. Case or
        // surrounding spaces make a tag unusable, whatever the look.
        for (const QString tag : {"ON", "", "OFF", "on", "ON ", " ON", "ON"}) {
            button.setTag(tag);
            const bool usable = tag == "ON";
            EXPECT_EQ(accessible->text(QAccessible::Description), usable ? "" : unusable)
                << '"' << tag.toStdString() << '"';
            EXPECT_EQ(accessible->role(), QAccessible::Button);
            EXPECT_EQ(accessible->text(QAccessible::Name), "Login");
            EXPECT_FALSE(accessible->state().disabled) << "stays reachable";
        }
    }
}

TEST_F(PictureButtonTest, pointerCodeShowsTheCustomPointerOnlyWhen99AndGiven) {
    const QCursor hand = pictures::handPointer(1.0);
    EXPECT_EQ(button.cursor().shape(), Qt::ArrowCursor);

    // The custom pointer needs both the code and a given cursor, in either order; switching the
    // code back to the default restores the arrow.
    button.setPointerCode(PictureButton::kCustomPointer);
    EXPECT_EQ(button.cursor().shape(), Qt::ArrowCursor) << "no custom pointer given yet";

    button.setCustomPointer(hand);
    EXPECT_EQ(button.cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(button.cursor().hotSpot(), QPoint(4, 0));

    button.setPointerCode(PictureButton::kDefaultPointer);
    EXPECT_EQ(button.cursor().shape(), Qt::ArrowCursor);

    button.setPointerCode(PictureButton::kCustomPointer);
    EXPECT_EQ(button.cursor().shape(), Qt::BitmapCursor);
}

TEST_F(PictureButtonTest, staysEnabledAndClickableByMouseAndSpaceWhenShownUnusable) {
    showUsable(false);
    button.show();
    button.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&button));
    // Counts clicked signals, proving Space and the mouse both fire the button in its unusable
    // look.
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });

    EXPECT_TRUE(button.isEnabled());
    button.setFocus();
    EXPECT_TRUE(button.hasFocus());
    QTest::keyClick(&button, Qt::Key_Space);
    EXPECT_EQ(clicks, 1);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 2);
}

TEST_F(PictureButtonTest, focusIsVisible) {
    for (const bool usable : {true, false}) {
        showUsable(usable);
        button.show();
        button.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&button));
        // Clears the focus first so the comparison is between unfocused and focused renders in the
        // same state.
        button.clearFocus();
        const QImage unfocused = look();
        button.setFocus();
        ASSERT_TRUE(button.hasFocus());
        EXPECT_NE(look(), unfocused) << (usable ? "usable" : "unusable");
    }
}

TEST(Pictures, renderAtTheScreenScaleForSharpPictures) {
    for (const qreal scale : {1.0, 2.0}) {
        // At scale 2 the pixmap holds 64 by 64 device pixels but reports 32 by 32 logical, so it
        // stays sharp at the same on-screen size.
        const QPixmap picture = pictures::render("download.svg", QSize(32, 32), scale);
        EXPECT_EQ(picture.size(), QSize(32, 32) * scale);
        EXPECT_EQ(picture.deviceIndependentSize(), QSizeF(32, 32));

        const QCursor hand = pictures::handPointer(scale);
        EXPECT_EQ(hand.pixmap().deviceIndependentSize(), QSizeF(32, 32));
        EXPECT_EQ(hand.hotSpot(), QPoint(4, 0));
    }
    // The window icon must yield an exact pixmap for each common icon size.
    for (const int side : {16, 24, 32, 48})
        EXPECT_EQ(pictures::windowIcon().pixmap(side).size(), QSize(side, side));
}

} // namespace
