#pragma once

#include "messagebox/ui/QtMessageService.h"
#include "plugins/moduleconfig/ModuleConfig.h"
#include "plugins/moduleconfig/ModuleSender.h"

#include <QDialog>

#include <array>

class CHexEntryField;
class QLineEdit;
class QPushButton;
class QSlider;

// The "Plugin SNV72" window: shows what CModuleConfig holds and forwards the user's actions
// to it. Modeless; closing it ("&Close", Enter, Escape, the close box) only hides it, so
// that the next run shows it again with its contents.
//
// Telegrams from the module arrive as CPluginTelegramEvent (posted by the plug-in's
// TelReceived); the window takes and frees each copy.
//
// Children are named for tests and tools: "firmwareVersion", "chipId", "manufacturerCode",
// "thresholdSlider<n>", "thresholdHex<n>", "thresholdDecimal<n>" (n = A/D converter 0 to 2),
// "readButton", "writeManufacturerCodeButton", "writeThresholdsButton", "closeButton".
//
// Thread affinity: the user-interface thread. The sender must outlive the window.
class CModuleConfigDlg : public QDialog {
public:
    explicit CModuleConfigDlg(CModuleSender& sender, QWidget* parent = nullptr);
    ~CModuleConfigDlg() override;

    const CModuleConfig& Config() const { return m_config; }

protected:
    bool event(QEvent* event) override;

private:
    void BuildLayout();
    void ConnectActions();
    void OnSliderMoved();
    void OnHexFieldLeft(int index);
    // Step 1 of every command: the decimal fields are the source of the thresholds.
    void TakeThresholdsFromFields();
    void ShowThresholds();
    void ShowIdentity();

    CQtMessageService m_messages;
    CModuleConfig m_config;

    QLineEdit* m_version = nullptr;
    CHexEntryField* m_chipId = nullptr;
    CHexEntryField* m_manufacturerCode = nullptr;
    std::array<QSlider*, CModuleConfig::THRESHOLD_COUNT> m_sliders{};
    std::array<CHexEntryField*, CModuleConfig::THRESHOLD_COUNT> m_hexFields{};
    std::array<QLineEdit*, CModuleConfig::THRESHOLD_COUNT> m_decimalFields{};
    QPushButton* m_read = nullptr;
    QPushButton* m_writeCode = nullptr;
    QPushButton* m_writeThresholds = nullptr;
    QPushButton* m_close = nullptr;
};
