#include "window/form1.h"

#include "window/mailinglistmodel.h"
#include "window/mailinglistview.h"
#include "window/outlineshape.h"
#include "window/panelcolor.h"
#include "window/picturepanel.h"
#include "window/pictures.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProxyStyle>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <limits>

// The window's two panels and their controls: where each sits, its colours, texts and names.

namespace {

const QSize kPanelSize(577, 309);

// Text boxes and the list: black on white inside a flat one-pixel border; the password box masks
// with "*" whatever the desktop style's own mask character is.
const QString kBoxStyle = QStringLiteral("border: 1px solid black; background: white; color: black;"
                                         " lineedit-password-character: 42;");

// Fusion leaves six pixels after the tick box; with three the caption fits the check box's fixed
// width. (A style sheet would do it too, but would also paint the tick box in the back colour.)
class NarrowCheckBoxStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (metric == PM_CheckBoxLabelSpacing)
            return 3;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// Colours through the palette, so that tick boxes and option circles keep the desktop's look.
void setColors(QWidget* control, const QColor& text, const QColor& background) {
    QPalette palette = control->palette();
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Window, background);
    control->setPalette(palette);
    control->setBackgroundRole(QPalette::Window);
    control->setAutoFillBackground(background.isValid());
}

template <typename Control>
Control* place(Control* control, const char* name, const QRect& geometry) {
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(geometry);
    return control;
}

// White text on the panel, as wide and high as its text.
QLabel* addLabel(QWidget* panel, const char* name, const QString& text, QPoint topLeft) {
    auto* label = new QLabel(text, panel);
    label->setObjectName(QString::fromLatin1(name));
    setColors(label, Qt::white, QColor());
    label->move(topLeft);
    label->adjustSize();
    return label;
}

QLineEdit* addTextBox(QWidget* panel, const char* name, const QString& accessibleName,
                      const QRect& geometry) {
    auto* box = place(new QLineEdit(panel), name, geometry);
    box->setStyleSheet(kBoxStyle);
    box->setAccessibleName(accessibleName);
    // Qt would cut the text at 32,767 characters.
    box->setMaxLength(std::numeric_limits<int>::max());
    return box;
}

QRadioButton* addOptionButton(QWidget* panel, const QByteArray& name, const QString& text,
                              const QRect& geometry) {
    auto* option = place(new QRadioButton(text, panel), name.constData(), geometry);
    setColors(option, Qt::white, QColor(1, 62, 228));
    option->setAccessibleName(text);
    return option;
}

PictureButton* addActionButton(QWidget* panel, const char* name, const QString& caption,
                               const QString& pictureName, QPoint topLeft) {
    auto* button = new PictureButton(caption, pictureName, panel);
    place(button, name, QRect(topLeft, button->sizeHint()));
    button->setAccessibleName(caption);
    return button;
}

} // namespace

void Form1::buildLoginPanel() {
    picLogin = place(new PicturePanel(this), "picLogin", QRect(QPoint(0, 0), kPanelSize));

    Label = addLabel(picLogin, "Label", tr("Username:"), QPoint(168, 60));
    txtUsername = addTextBox(picLogin, "txtUsername", tr("Username"), QRect(168, 76, 237, 21));
    Label1 = addLabel(picLogin, "Label1", tr("Password:"), QPoint(168, 104));
    txtPassword = addTextBox(picLogin, "txtPassword", tr("Password"), QRect(168, 120, 237, 21));
    txtPassword->setEchoMode(QLineEdit::Password);
    txtPassword->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData |
                                     Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    // An input-method editor would show and keep what is typed; it stays off while shown too.
    txtPassword->setAttribute(Qt::WA_InputMethodEnabled, false);

    // Made before the check box it frames, so that it lies beneath it.
    Shape = place(new OutlineShape(kPanelColor, picLogin), "Shape", QRect(168, 164, 237, 19));
    //: Must fit 215 pixels in 8 point Arial (the check box is 232 pixels wide with its tick box).
    const QString saveCaption = tr("Save username and password for next time");
    chkSaveSettings =
        place(new QCheckBox(saveCaption, picLogin), "chkSaveSettings", QRect(172, 165, 232, 17));
    setColors(chkSaveSettings, Qt::white, QColor(0, 72, 227));
    auto* narrowStyle = new NarrowCheckBoxStyle;
    narrowStyle->setParent(chkSaveSettings);
    chkSaveSettings->setStyle(narrowStyle);
    chkSaveSettings->setAccessibleName(saveCaption);

    //: The sign-in button; must fit 73 pixels in 8 point Arial beside its picture.
    cmdLogin = addActionButton(picLogin, "cmdLogin", tr("Login"), QStringLiteral("login.svg"),
                               QPoint(292, 204));

    // Holds the hand pointer that the action buttons show while usable.
    imgHelp = place(new QWidget(picLogin), "imgHelp", QRect(0, 0, 24, 24));
    imgHelp->setCursor(pictures::handPointer(devicePixelRatioF()));
}

void Form1::buildMailingsPanel() {
    picMailings = place(new PicturePanel(this), "picMailings", QRect(QPoint(0, 0), kPanelSize));
    picMailings->hide();

    Label3 = addLabel(picMailings, "Label3", tr("Select a mailing:"), QPoint(20, 20));
    lstMailingCodes =
        place(new MailingListView(picMailings), "lstMailingCodes", QRect(20, 36, 405, 249));
    m_mailingList = new MailingListModel(lstMailingCodes);
    lstMailingCodes->setModel(m_mailingList);
    lstMailingCodes->setStyleSheet(kBoxStyle);
    lstMailingCodes->setSelectionMode(QAbstractItemView::SingleSelection);
    // Every row is one line of text, so a list of millions of mailings need not measure each row.
    lstMailingCodes->setUniformItemSizes(true);
    // Laid out in batches between events, so that a list of millions never holds the window.
    lstMailingCodes->setLayoutMode(QListView::Batched);
    lstMailingCodes->setBatchSize(50000);
    lstMailingCodes->setAccessibleName(tr("Select a mailing"));

    Shape2 = place(new OutlineShape(kPanelColor, picMailings), "Shape2", QRect(444, 36, 114, 47));
    // One for each kind of export, in the table's order, named optType0, optType1, ...
    const std::array<QRect, VeltranoService::kExportKinds.size()> optionPlaces = {
        QRect(448, 37, 109, 25), QRect(448, 60, 109, 21)};
    for (std::size_t kind = 0; kind < VeltranoService::kExportKinds.size(); ++kind)
        optType.at(kind) =
            addOptionButton(picMailings, "optType" + QByteArray::number(kind),
                            QCoreApplication::translate(
                                "ExportKind", VeltranoService::kExportKinds.at(kind).caption),
                            optionPlaces.at(kind));
    optType[0]->setChecked(true);

    //: Downloads the recipients and saves them; must fit 73 pixels in 8 point Arial.
    cmdDownload = addActionButton(picMailings, "cmdDownload", tr("Download"),
                                  QStringLiteral("download.svg"), QPoint(444, 96));
}

void Form1::setTabOrderOfControls() {
    QWidget* const order[] = {txtUsername,     txtPassword, chkSaveSettings, cmdLogin,
                              lstMailingCodes, optType[0],  optType[1],      cmdDownload};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void Form1::centreOnScreen() {
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                    screen()->availableGeometry()));
}
