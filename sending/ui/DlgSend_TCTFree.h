#pragma once

#include "sending/TctFreeEntryList.h"
#include "sending/TctFreeFrame.h"
#include "sending/ui/ReceivingDlg.h"

#include "linkwell/Types.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class CHexEntryField;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QWidget;

// "TCT free" (dialog 535, menu command 605): an editor for a whole command frame of 5 to 22
// bytes, one hexadecimal field per byte, with a named list of saved frames kept in the
// settings list it is given (m_TCTFree of the settings store), clipboard export and import
// and single sending. Closing with unsaved changes asks first. Controls carry the object
// names "ctl<id>"; the byte fields "byte<position>" and their labels "byteLabel<position>".
class DlgSend_TCTFree : public CReceivingDlg {
    Q_OBJECT

public:
    static constexpr int kResourceId = 535;

    // Asks for the name of a new entry, prefilled; nothing on Cancel.
    using NamePrompt = std::function<std::optional<std::string>(const std::string& prefill)>;

    // `savedEntries` is the settings list; it must outlive the dialog.
    DlgSend_TCTFree(ModulCom& link, CMessageService& messages, CStringArray& savedEntries,
                    QWidget* parent = nullptr);

    // Replaces the input box of "&New" (tests answer it without a modal window).
    void SetNamePrompt(NamePrompt prompt) { m_namePrompt = std::move(prompt); }

    const sending::CTctFreeFrame& Frame() const { return m_frame; }
    bool Changed() const { return m_changed; }
    CHexEntryField* ByteField(int position) const;

    // The buttons' actions.
    void NewEntry();
    void DeleteEntry();
    void SaveEntry();
    void CopyToClipboard();
    void PasteFromClipboard();
    void ClearBytes();
    void Send();

protected:
    void OnOpening() override;
    bool ConfirmClose() override;

private:
    void LoadSelectedEntry();
    void OnLengthChosen();
    void RebuildFields();
    void OnByteEdited(int position);
    void TakeFields();
    void ShowChecksum();
    void SelectLength(int length);
    int SelectedEntry() const;

    CStringArray& m_entries;
    sending::CTctFreeEntryList m_list;
    sending::CTctFreeFrame m_frame;
    NamePrompt m_namePrompt;

    QComboBox* m_length;
    QListWidget* m_saved;
    QWidget* m_byteArea;
    std::vector<QLabel*> m_byteLabels;
    std::vector<CHexEntryField*> m_byteFields;
    QPushButton* m_new;
    QPushButton* m_delete;
    QPushButton* m_save;
    QPushButton* m_toClipboard;
    QPushButton* m_fromClipboard;
    QPushButton* m_clear;
    QPushButton* m_send;
    QPushButton* m_close;

    bool m_rebuilding = false;
    bool m_editing = false;
    bool m_changed = false;
};
