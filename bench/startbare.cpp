// bench-start-bare: the yardstick for the program's start. A window of the program's size and
// title with the same standard controls, texts, font and box style on its two panels, but none of
// the program's own: no pictures (plain buttons, plain panels), no keyring, no network and no
// settings. Ends as bench-start-app does.
#include "bench/firstpaint.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStringListModel>
#include <QStyle>

namespace {

// Given to both text boxes and the list, so those boxes look alike on both panels, while labels
// and buttons keep the style's own look.
const QString kBoxStyle = QStringLiteral("border: 1px solid black; background: white; color: black;"
                                         " lineedit-password-character: 42;");

QWidget* panel(QWidget& window) {
    // Parented to the window, which owns it; both panels start at the same corner, so whichever is
    // shown covers the other.
    auto* panel = new QWidget(&window);
    panel->setGeometry(0, 0, 577, 309);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, QColor(49, 97, 145));
    panel->setPalette(palette);
    // Without this the palette's Window colour is never painted, and the panel shows the window's
    // own background.
    panel->setAutoFillBackground(true);
    return panel;
}

// Returns the control with its own type, so a caller can go on with setEchoMode or setChecked in
// one expression.
template <typename Control> Control* place(Control* control, const QRect& geometry) {
    control->setGeometry(geometry);
    return control;
}

QLabel* label(QWidget* panel, const QString& text, QPoint topLeft) {
    auto* label = new QLabel(text, panel);
    label->move(topLeft);
    // Only the top-left corner is given, so the label takes the size its text needs in the
    // window's font.
    label->adjustSize();
    return label;
}

QLineEdit* textBox(QWidget* panel, const QRect& geometry) {
    auto* box = place(new QLineEdit(panel), geometry);
    box->setStyleSheet(kBoxStyle);
    return box;
}

void fillSignInPanel(QWidget* signIn) {
    label(signIn, QStringLiteral("Username:"), QPoint(168, 60));
    textBox(signIn, QRect(168, 76, 237, 21));
    label(signIn, QStringLiteral("Password:"), QPoint(168, 104));
    textBox(signIn, QRect(168, 120, 237, 21))->setEchoMode(QLineEdit::Password);
    place(new QCheckBox(QStringLiteral("Save username and password for next time"), signIn),
          QRect(172, 165, 232, 17));
    place(new QPushButton(QStringLiteral("Login"), signIn), QRect(292, 204, 113, 41));
}

void fillMailingsPanel(QWidget* mailings) {
    label(mailings, QStringLiteral("Select a mailing:"), QPoint(20, 20));
    auto* list = place(new QListView(mailings), QRect(20, 36, 405, 249));
    // An empty model, parented to the list so that it is deleted with it.
    list->setModel(new QStringListModel(list));
    list->setStyleSheet(kBoxStyle);
    // Both radio buttons share a parent, so Qt makes them exclusive; this one starts chosen.
    place(new QRadioButton(QStringLiteral("Who read "), mailings), QRect(448, 37, 109, 25))
        ->setChecked(true);
    place(new QRadioButton(QStringLiteral("Who clicked"), mailings), QRect(448, 60, 109, 21));
    place(new QPushButton(QStringLiteral("Download"), mailings), QRect(444, 96, 113, 41));
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Veltrano Helper v2"));
    window.setFixedSize(576, 307);
    // Set on the window, the font reaches every control on both panels.
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    window.setFont(font);
    fillSignInPanel(panel(window));
    QWidget* mailings = panel(window);
    fillMailingsPanel(mailings);
    // Hidden explicitly, so showing the window leaves it hidden and only the sign-in panel is
    // painted.
    mailings->hide();
    // Centred in the part of the screen that the desktop leaves free.
    window.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window.size(),
                                           window.screen()->availableGeometry()));
    quitAfterFirstPaint(window);
    window.show();
    return application.exec();
}
