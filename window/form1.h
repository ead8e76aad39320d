#pragma once

#include "client/requestwatch.h"
#include "client/servicebase.h"
#include "client/serviceclient.h"
#include "service/exportkinds.h"
#include "service/mailingtable.h"
#include "window/picturebutton.h"
#include "window/requestprogress.h"
#include "window/userprompts.h"

#include <QByteArray>
#include <QWidget>
#include <array>
#include <optional>

class OutlineShape;
class PicturePanel;
class QCheckBox;
class QLabel;
class QLineEdit;
class MailingListModel;
class QListView;
class QRadioButton;

// The program's window: the sign-in panel, shown at start, and the mailings panel that replaces it
// after a successful sign-in. Every control has a fixed place and size in the window, whatever the
// desktop; each one's objectName is its name below (the option buttons are "optType0" and
// "optType1").
//
// One request at a time: while a Login or Download click waits for the service, further clicks on
// either button are ignored. Closing the window or pressing Escape during a request ends it
// quietly: no message, no dialog, no file; after Escape the window stays on its panel as it was.
class Form1 : public QWidget, private RequestWatch {
    Q_OBJECT
public:
    // The window fills the sign-in panel from the remembered credentials before it is shown; the
    // remembered password may follow later, from the credential store.
    // `serviceBaseAddress` ends with "/api/"; only tests point it elsewhere.
    explicit Form1(UserPrompts& prompts, QByteArray serviceBaseAddress = kServiceBase,
                   QWidget* parent = nullptr);

    // Makes an action button usable (any non-zero `Enabled`) or unusable, in its tag text and look.
    void EnableButton(PictureButton& Button, int Enabled);

    // The mailings' codes and names, by slot; no slots until the mailing list has been loaded.
    const VeltranoService::MailingTable& mailings() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLoginPanel();
    void buildMailingsPanel();
    void setTabOrderOfControls();
    void centreOnScreen();

    void formLoad();
    void rememberedPasswordArrived(const QString& password);
    void tickWhenSomethingIsRemembered();
    void inputChange();
    void cmdLoginClick();
    void cmdDownloadClick();
    void lstMailingCodesClick();
    void txtPasswordDblClick();
    void txtPasswordLostFocus();
    static bool isUsable(const PictureButton& button);
    void cancelRequest();

    bool CheckLogin();
    bool LoadMailings();
    Outcome<QByteArray> GetRecipients(QByteArray code, VeltranoService::RecipientList type);
    // Shows the failure's message; a cancelled flow shows nothing.
    void ShowServerError(const Failure& failure);

    SignIn typedSignIn() const;
    int selectedRow() const;
    void saveRecipients(const QByteArray& exportText);

    // How the window shows a request of the client.
    bool cancelled() const override;
    void requestStarts() override;
    void requestProgress(qint64 received, qint64 total) override;
    void requestEnds() override;

    UserPrompts& m_prompts;
    ServiceClient m_client;
    // A Login or Download click is being handled; it may be waiting for the service.
    bool m_clickInProgress = false;
    // Set for good once the window has been closed: a click still unwinding must show nothing.
    bool m_closing = false;
    // The user has typed into a credential box, or ticked or unticked the check box: a remembered
    // password that the credential store delivers late must not overrule that.
    bool m_credentialsTyped = false;
    bool m_saveChoiceMade = false;
    // The waiting request was ended by the user: its click ends without a word.
    bool m_requestCancelled = false;
    RequestProgress* m_requestProgress = nullptr;
    // While a request waits.
    std::optional<RequestProgress::Watch> m_progressShown;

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
    QListView* lstMailingCodes = nullptr;
    // Holds the mailing table; the list shows its rows.
    MailingListModel* m_mailingList = nullptr;
    OutlineShape* Shape2 = nullptr;
    // One for each kind of export, in the table's order.
    std::array<QRadioButton*, VeltranoService::kExportKinds.size()> optType{};
    PictureButton* cmdDownload = nullptr;
};
