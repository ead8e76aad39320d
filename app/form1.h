#pragma once

#include "app/picturebutton.h"
#include "app/userprompts.h"

#include <QWidget>
#include <array>

class OutlineShape;
class PicturePanel;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;

// The program's window: the sign-in panel, shown at start, and the mailings panel that replaces it
// after a successful sign-in. Every control is placed at its fixed design position; each one's
// objectName is its name below (the option buttons are "optType0" and "optType1").
class Form1 : public QWidget {
    Q_OBJECT
public:
    explicit Form1(UserPrompts& prompts, QWidget* parent = nullptr);

    // Makes an action button usable (any non-zero `Enabled`) or unusable, in its tag text and look.
    void EnableButton(PictureButton& Button, int Enabled);

signals:
    // A Login or Download click found its button usable and goes on.
    void loginAccepted();
    void downloadAccepted();

private:
    void buildLoginPanel();
    void buildMailingsPanel();
    void setTabOrderOfControls();
    void centreOnScreen();

    void cmdLoginClick();
    void cmdDownloadClick();
    static bool isUsable(const PictureButton& button);

    UserPrompts& prompts;

    PicturePanel* picLogin = nullptr;
    QLabel* Label = nullptr;
    QLineEdit* txtUsername = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* txtPassword = nullptr;
    OutlineShape* Shape = nullptr;
    QCheckBox* chkSaveSettings = nullptr;
    PictureButton* cmdLogin = nullptr;
    QWidget* imgHelp = nullptr;

    PicturePanel* picMailings = nullptr;
    QLabel* Label3 = nullptr;
    QListWidget* lstMailingCodes = nullptr;
    OutlineShape* Shape2 = nullptr;
    std::array<QRadioButton*, 2> optType{};
    PictureButton* cmdDownload = nullptr;
};
