/*
 * Builds the script editor window (a QScintilla editor above an output list, a row of buttons and
 * a label with the file's path) and routes Open, Save, Save As and Close through CScriptDocument.
 * The document keeps the file's path and encoding, and the editor keeps the text and the modified
 * flag. Each successful load or save clears that flag, stores the path in the settings through
 * Remember and refreshes the title. Any action that would replace the text goes through MayClose
 * first. The file chooser is a replaceable function, so the whole flow can also run without a
 * window.
 */
#include "shell/scripteditor/ScriptDialog.h"

#include <Qsci/qscilexercpp.h>
#include <Qsci/qsciscintilla.h>

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// The setting holds the path as local 8-bit bytes, written by Remember with QFile::encodeName;
// decodeName reverses that, so paths with non-ASCII characters survive the round trip.
QString FromLocal(const std::string& text) {
    return QFile::decodeName(QByteArray::fromStdString(text));
}

// The default chooser is Qt's modal open or save dialog. An empty result means the user cancelled,
// and it becomes nullopt so that callers need not test for an empty path.
std::optional<QString> QtFileChooser(QWidget* parent, CScriptDialog::EChooser kind,
                                     const QString& start) {
    const QString filter = QString::fromLatin1(CScriptDialog::FILE_FILTER);
    const QString path =
        kind == CScriptDialog::EChooser::Open
            ? QFileDialog::getOpenFileName(parent, QStringLiteral("Open script"), start, filter)
            : QFileDialog::getSaveFileName(parent, QStringLiteral("Save script"), start, filter);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

} // namespace

// The chooser lambda captures this so the file dialogs are parented to this window. The
// constructor's own load below never calls the chooser, so SetFileChooser may replace it after
// construction.
CScriptDialog::CScriptDialog(CSettingsStore& settings, CMessageService& messages, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_messages(messages),
      m_chooseFile([this](EChooser kind, const QString& start) {
          return QtFileChooser(this, kind, start);
      }) {
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    m_editor = new QsciScintilla(this);
    // Makes the editor treat its text as Unicode; which bytes end up in the file is decided by
    // script_text, not here.
    m_editor->setUtf8(true);
    // The scripts are C-like text: the C/C++ lexer colours their keywords, numbers, strings
    // and comments. The lexer belongs to the editor.
    auto* lexer = new QsciLexerCPP(m_editor);
    lexer->setDefaultFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_editor->setLexer(lexer);
    m_editor->setMarginType(0, QsciScintilla::NumberMargin);
    // The margin is sized to the text "00000", so line numbers of up to five digits fit.
    m_editor->setMarginWidth(0, QStringLiteral("00000"));
    m_editor->setAutoIndent(true);
    m_editor->setBraceMatching(QsciScintilla::SloppyBraceMatch);
    // Line ends inserted by the editor are "\n".
    m_editor->setEolMode(QsciScintilla::EolUnix);

    m_output = new QListWidget(this);
    m_output->setObjectName(QStringLiteral("scriptOutput"));
    m_fileLabel = new QLabel(this);
    m_fileLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* open = new QPushButton(QStringLiteral("&Open..."), this);
    auto* save = new QPushButton(QStringLiteral("&Save"), this);
    auto* saveAs = new QPushButton(QStringLiteral("Save &As..."), this);
    m_run = new QPushButton(QStringLiteral("&Run"), this);
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    // Push buttons in a QDialog are auto-default, so Enter could trigger one of them; switching
    // this off keeps Enter from starting Open or Run.
    for (QPushButton* button : {open, save, saveAs, m_run, close})
        button->setAutoDefault(false);
    connect(open, &QPushButton::clicked, this, [this] { OpenWithChooser(); });
    connect(save, &QPushButton::clicked, this, [this] { Save(); });
    connect(saveAs, &QPushButton::clicked, this, [this] { SaveAs(); });
    connect(m_run, &QPushButton::clicked, this, &CScriptDialog::Run);
    // Close goes to the overridden reject, so it asks about unsaved changes in the same way as
    // Escape and the close box.
    connect(close, &QPushButton::clicked, this, &CScriptDialog::reject);
    // modificationChanged fires only when the modified flag flips, which adds or removes the " *"
    // in the title.
    connect(m_editor, &QsciScintilla::modificationChanged, this, &CScriptDialog::UpdateTitle);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {open, save, saveAs, m_run})
        buttons->addWidget(button);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(m_editor);
    split->addWidget(m_output);
    // The stretch factors 3 and 1 give the editor three quarters of any extra height.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_fileLabel);
    layout->addWidget(split, 1);
    resize(720, 560);

    // The last script comes back; the default of the setting is a folder, where the file
    // chooser starts instead.
    const QString last = FromLocal(m_settings.m_sLastCSLScript);
    // An empty setting or a folder skips the load. A file that fails to load is reported quietly
    // in the output list, so opening the editor never pops up a message box.
    if (!last.isEmpty() && !QFileInfo(last).isDir())
        Load(last, true);
    // Needed also when nothing was loaded, so that the title and label show "Untitled".
    UpdateTitle();
}

CScriptDialog::~CScriptDialog() = default;

bool CScriptDialog::IsModified() const {
    return m_editor->isModified();
}

// The chooser starts at the current file when the script has one, otherwise at the remembered file
// or folder.
QString CScriptDialog::StartPath() const {
    if (m_document.HasPath())
        return m_document.Path();
    return FromLocal(m_settings.m_sLastCSLScript);
}

bool CScriptDialog::OpenWithChooser() {
    // If the user cancels or the save fails, nothing else is asked and the old script stays.
    if (!MayClose())
        return false;
    const std::optional<QString> path = m_chooseFile(EChooser::Open, StartPath());
    // A cancelled chooser returns false even though MayClose may already have saved the old
    // script.
    return path && Load(*path, false);
}

bool CScriptDialog::OpenFile(const QString& path) {
    return MayClose() && Load(path, false);
}

// With quiet set, a failure goes to the output list rather than a message box.
// CScriptDocument::Load leaves its path unchanged on failure, and the editor keeps its old text
// because setText is reached only on success.
bool CScriptDialog::Load(const QString& path, bool quiet) {
    const std::optional<QString> text = m_document.Load(path);
    if (!text) {
        if (quiet)
            m_output->addItem(m_document.Error());
        else
            m_messages.ShowBox("", m_document.Error().toStdString(), EMessageIcon::Warning);
        return false;
    }
    m_editor->setText(*text);
    // Clearing the flag makes the loaded text the baseline for the unsaved-changes question.
    m_editor->setModified(false);
    Remember(path);
    UpdateTitle();
    return true;
}

bool CScriptDialog::Save() {
    // An unnamed script has no file to write to, so Save turns into Save As.
    if (!m_document.HasPath())
        return SaveAs();
    // On failure the modified flag stays set, so MayClose will still ask before the text can be
    // lost.
    if (!m_document.Save(m_document.Path(), m_editor->text())) {
        m_messages.ShowBox("", m_document.Error().toStdString(), EMessageIcon::Warning);
        return false;
    }
    m_editor->setModified(false);
    Remember(m_document.Path());
    UpdateTitle();
    return true;
}

bool CScriptDialog::SaveAs() {
    const std::optional<QString> path = m_chooseFile(EChooser::Save, StartPath());
    if (!path)
        return false;
    // The document takes the chosen path only when the write succeeds, so a failed Save As keeps
    // the old name.
    if (!m_document.Save(*path, m_editor->text())) {
        m_messages.ShowBox("", m_document.Error().toStdString(), EMessageIcon::Warning);
        return false;
    }
    m_editor->setModified(false);
    Remember(*path);
    UpdateTitle();
    return true;
}

void CScriptDialog::Run() {
    m_output->clear();
}

// Example: the user answers Yes for an untitled script; Save turns into SaveAs, and if the chooser
// is cancelled there, false comes back and the close or open is stopped.
bool CScriptDialog::MayClose() {
    if (!IsModified())
        return true;
    const QString name = m_document.HasPath() ? m_document.Path() : QString::fromLatin1(UNTITLED);
    switch (m_messages.ShowBox(QUESTION_CAPTION,
                               QString::fromLatin1(SAVE_QUESTION).arg(name).toStdString(),
                               EMessageIcon::Question, EMessageButtons::YesNoCancel)) {
    case EMessageAnswer::Yes:
        return Save();
    case EMessageAnswer::No:
        return true;
    // Cancel, and any other answer, keeps the script open.
    default:
        return false;
    }
}

void CScriptDialog::reject() {
    // Only QDialog::reject hides the dialog; skipping it leaves the dialog open with its text
    // intact.
    if (MayClose())
        QDialog::reject();
}

void CScriptDialog::Remember(const QString& path) {
    m_settings.m_sLastCSLScript = QFile::encodeName(path).toStdString();
}

// Example: a changed script read from /scripts/a.csl gives the title "Scripting (WARNING
// Experimental!) - a.csl *", while the label shows the full path.
void CScriptDialog::UpdateTitle() {
    const QString name = m_document.HasPath() ? QFileInfo(m_document.Path()).fileName()
                                              : QString::fromLatin1(UNTITLED);
    setWindowTitle(QStringLiteral("%1 - %2%3")
                       .arg(QString::fromLatin1(CAPTION), name,
                            IsModified() ? QStringLiteral(" *") : QString()));
    m_fileLabel->setText(m_document.HasPath() ? m_document.Path() : QString::fromLatin1(UNTITLED));
}
