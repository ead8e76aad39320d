#include "window/form1.h"

#include "client/recipientsfile.h"
#include "service/replylines.h"
#include "settings/credentialstore.h"
#include "transport/postrequest.h"
#include "window/mailinglistmodel.h"
#include "window/picturepanel.h"
#include "window/pictures.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QInputMethodQueryEvent>
#include <QLineEdit>
#include <QListView>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QShortcut>

#include <algorithm>

namespace {

using namespace VeltranoService;

QFont dialogFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    return font;
}

// The text of a box without leading and trailing spaces (tabs stay), as the service gets it.
QByteArray trimmedText(const QLineEdit& box) {
    return trimSpaces(box.text().toUtf8()).toByteArray();
}

// The platform asks the focused box whether to offer its input method; a line edit says yes
// whatever its WA_InputMethodEnabled. Answers every other question as the box would.
bool answerWithoutInputMethod(const QLineEdit& box, QInputMethodQueryEvent& query) {
    for (int bit = 0; bit < 32; ++bit) {
        if (const auto asked = Qt::InputMethodQuery(query.queries().toInt() & (1u << bit)))
            query.setValue(asked,
                           asked == Qt::ImEnabled ? QVariant(false) : box.inputMethodQuery(asked));
    }
    query.accept();
    return true;
}

} // namespace

Form1::Form1(UserPrompts& prompts, QByteArray serviceBaseAddress, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
    , m_prompts(prompts)
    , m_client(std::move(serviceBaseAddress), *this) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Veltrano Helper v2"));
    setWindowIcon(pictures::windowIcon());
    setFixedSize(576, 307);
    // The control sizes were made for a small dialog font; an Arial-sized 8 point face fits them
    // where the desktop's larger default would cut captions off.
    setFont(dialogFont());

    buildLoginPanel();
    buildMailingsPanel();
    setTabOrderOfControls();
    centreOnScreen();
    m_requestProgress = new RequestProgress(this);

    connect(txtUsername, &QLineEdit::textChanged, this, &Form1::inputChange);
    connect(txtPassword, &QLineEdit::textChanged, this, &Form1::inputChange);
    for (QLineEdit* box : {txtUsername, txtPassword})
        connect(box, &QLineEdit::textEdited, this, [this] { m_credentialsTyped = true; });
    connect(chkSaveSettings, &QCheckBox::clicked, this, [this] { m_saveChoiceMade = true; });
    txtPassword->installEventFilter(this);
    connect(cmdLogin, &PictureButton::clicked, this, &Form1::cmdLoginClick);
    connect(cmdDownload, &PictureButton::clicked, this, &Form1::cmdDownloadClick);
    // Follows the keyboard as well as the mouse, so that keyboard users can download too.
    connect(lstMailingCodes->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &Form1::lstMailingCodesClick);
    connect(new QShortcut(Qt::Key_Escape, this), &QShortcut::activated, this,
            &Form1::cancelRequest);

    formLoad();
}

void Form1::EnableButton(PictureButton& Button, int Enabled) {
    const bool usable = Enabled != 0;
    Button.setTag(usable ? QStringLiteral("ON") : QStringLiteral("OFF"));
    if (usable) {
        Button.setStateColor(0xFF8474); // RGB(116,132,255)
        Button.setPointerCode(PictureButton::kCustomPointer);
    } else {
        Button.setStateColor(0xFFFFFF);
        Button.setPointerCode(PictureButton::kDefaultPointer);
    }
    Button.setRaised(usable);
    Button.setPictureInColor(usable);
}

const MailingTable& Form1::mailings() const {
    return m_mailingList->table();
}

bool Form1::isUsable(const PictureButton& button) {
    return button.usable();
}

// Event handlers ----------------------------------------------------------------------------------

void Form1::formLoad() {
    const RememberedCredentials remembered = readRememberedCredentials(
        this, [this](const QString& password) { rememberedPasswordArrived(password); });
    txtUsername->setText(remembered.userName);
    txtPassword->setText(remembered.password);
    tickWhenSomethingIsRemembered();
    cmdLogin->setCustomPointer(imgHelp->cursor());
    cmdDownload->setCustomPointer(imgHelp->cursor());
}

// As if it had been there at start, unless the user has taken over the sign-in panel meanwhile.
void Form1::rememberedPasswordArrived(const QString& password) {
    if (m_credentialsTyped)
        return;
    txtPassword->setText(password);
    if (!m_saveChoiceMade)
        tickWhenSomethingIsRemembered();
}

void Form1::tickWhenSomethingIsRemembered() {
    if (!(trimmedText(*txtUsername) + trimmedText(*txtPassword)).isEmpty())
        chkSaveSettings->setChecked(true);
}

void Form1::inputChange() {
    EnableButton(*cmdLogin,
                 !trimmedText(*txtUsername).isEmpty() && !trimmedText(*txtPassword).isEmpty());
}

void Form1::cmdLoginClick() {
    if (!isUsable(*cmdLogin) || m_clickInProgress)
        return;
    const QScopedValueRollback busy(m_clickInProgress, true);
    m_requestCancelled = false;
    if (!CheckLogin() || !LoadMailings())
        return;
    picLogin->hide();
    picMailings->show();
    lstMailingCodes->setFocus();
}

void Form1::cmdDownloadClick() {
    if (!isUsable(*cmdDownload) || m_clickInProgress)
        return;
    const QScopedValueRollback busy(m_clickInProgress, true);
    m_requestCancelled = false;
    const auto ticked =
        std::find_if(optType.cbegin(), optType.cend(),
                     [](const QRadioButton* button) { return button->isChecked(); });
    const RecipientList type = kExportKinds.at(std::size_t(ticked - optType.cbegin())).list;
    const QByteArray code = mailings().code(selectedRow() + 1).toByteArray();
    if (code.isEmpty())
        return;
    const Outcome<QByteArray> exportText = GetRecipients(code, type);
    if (exportText.succeeded())
        saveRecipients(exportText.value());
}

void Form1::lstMailingCodesClick() {
    EnableButton(*cmdDownload, selectedRow() > -1);
}

void Form1::txtPasswordDblClick() {
    txtPassword->setEchoMode(txtPassword->echoMode() == QLineEdit::Normal ? QLineEdit::Password
                                                                          : QLineEdit::Normal);
}

void Form1::txtPasswordLostFocus() {
    txtPassword->setEchoMode(QLineEdit::Password);
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtPassword) {
        if (event->type() == QEvent::MouseButtonDblClick)
            txtPasswordDblClick();
        else if (event->type() == QEvent::FocusOut)
            txtPasswordLostFocus();
        else if (event->type() == QEvent::InputMethodQuery)
            return answerWithoutInputMethod(*txtPassword,
                                            *static_cast<QInputMethodQueryEvent*>(event));
    }
    return QWidget::eventFilter(watched, event);
}

void Form1::closeEvent(QCloseEvent* event) {
    m_closing = true;
    cancelRequest();
    QWidget::closeEvent(event);
}

void Form1::cancelRequest() {
    if (!requestPending())
        return;
    m_requestCancelled = true;
    abortPendingRequest();
}

// Sign-in, mailing list and recipient export ------------------------------------------------------

bool Form1::CheckLogin() {
    const SignIn signIn = typedSignIn();
    // Before the request and whatever its outcome: unticking the box forgets even on a failure.
    if (chkSaveSettings->isChecked())
        rememberCredentials(QString::fromUtf8(signIn.user), QString::fromUtf8(signIn.password));
    else
        forgetCredentials();
    const Outcome<Done> checked = m_client.checkSignIn(signIn);
    if (!checked.succeeded())
        ShowServerError(checked.failure());
    return checked.succeeded();
}

bool Form1::LoadMailings() {
    Outcome<MailingTable> table = m_client.loadMailings(typedSignIn());
    if (!table.succeeded()) {
        ShowServerError(table.failure());
        return false;
    }
    m_mailingList->setTable(std::move(table).takeValue());
    // Set, though to no row, so that taking the focus does not make and frame a current first
    // row, which reads as a selection.
    lstMailingCodes->setCurrentIndex(QModelIndex());
    return true;
}

Outcome<QByteArray> Form1::GetRecipients(QByteArray code, RecipientList type) {
    Outcome<QByteArray> exportText = m_client.fetchRecipients(typedSignIn(), code, type);
    if (!exportText.succeeded())
        ShowServerError(exportText.failure());
    return exportText;
}

void Form1::ShowServerError(const Failure& failure) {
    if (!failure.isCancelled())
        m_prompts.showMessage(failure.userText(), UserPrompts::Icon::Warning);
}

SignIn Form1::typedSignIn() const {
    return {trimmedText(*txtUsername), trimmedText(*txtPassword)};
}

// The window closed for good, or Escape ended the click's request: the click ends without a word.
bool Form1::cancelled() const {
    return m_closing || m_requestCancelled;
}

void Form1::requestStarts() {
    QApplication::setOverrideCursor(Qt::BusyCursor);
    m_progressShown.emplace(*m_requestProgress);
}

void Form1::requestProgress(qint64 received, qint64 total) {
    m_requestProgress->setProgress(received, total);
}

void Form1::requestEnds() {
    m_progressShown.reset();
    QApplication::restoreOverrideCursor();
}

int Form1::selectedRow() const {
    const QModelIndexList selected = lstMailingCodes->selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.constFirst().row();
}

void Form1::saveRecipients(const QByteArray& exportText) {
    const std::optional<QString> path = m_prompts.askSaveFileName();
    if (!path)
        return;
    // The dialog asked before replacing what stood there; a file that appears later is kept.
    const Outcome<qint64> saved =
        ::saveRecipients(QFile::encodeName(*path), exportText,
                         QFileInfo::exists(*path) ? ExistingFile::Replace : ExistingFile::Keep);
    if (saved.succeeded())
        m_prompts.showMessage(savedRecipientsText(saved.value()), UserPrompts::Icon::Information);
    else
        m_prompts.showMessage(saved.failure().userText(), UserPrompts::Icon::Warning);
}
