#pragma once
// What the exchange engine needs from whoever shows it to a person: the main
// window (status bar, boxes, progress dialog, settings table), the command-line
// tool or a test. The engine decides; the host only shows.
#include "link/core/registermap.h"

#include <QList>
#include <QString>
#include <QStringList>

// The link's own texts, one place for the window, vtan-cli and the tests.
namespace LinkText {
QString notConnected();          // "Контроллер не подключен"
QString accessDenied();          // "Отказано в доступе. Введите пароль"
QString accessDeniedCommand();   // "Отказано в доступе. Введите правильный пароль"
QString busy();                  // another exchange is still running
QString readError();             // "Ошибка чтения "
QString receiving();             // "Идет прием..."
QString transmitting();          // "Идет передача..."
QString settingsRead();          // "Настройки были прочитаны из контроллера"
QString writeOk();               // "Настройки успешно записаны"
QString writeFailed();           // "Ошибка записи настроек! Возврат к заводским настройкам!"
QString factoryLoaded();         // "Загружены заводские настройки"
QString nothingChanged();        // "Записать изменения" found every value in the controller already
QString partialWrite();          // a write chain failed part way: "Настройки в контроллере могли быть записаны частично.."
QString titleInfo();             // "Справка"
QString titleError();            // "Ошибка"
QString titleWarning();          // "Предупреждение"
} // namespace LinkText

class ExchangeHost
{
public:
    enum class Box { About, Critical, Warning };

    virtual ~ExchangeHost() = default;

    // Temporary status-bar message; timeoutMs 0 keeps it until replaced.
    virtual void statusMessage(const QString &text, int timeoutMs) = 0;
    virtual void clearStatusMessage() = 0;
    // A modal box with the OK button only.
    virtual void messageBox(Box kind, const QString &title, const QString &text) = 0;

    // Modal progress without a cancel button; step() also lets pending events run.
    virtual void progressStart(const QString &label, int maximum) = 0;
    virtual void progressStep(int value) = 0;
    virtual void progressEnd() = 0;

    // Settings image changed by an exchange: refresh the all-settings table
    // and the pages (Update_Settings_Table).
    virtual void settingsTableRefresh() = 0;
    virtual void settingsLabel(const QString &text) = 0;
    // Image back to the factory defaults, with its "Загружены заводские настройки" box.
    virtual void factoryDefaultsLoad() = 0;
    // The password dialog (on_enter_password_triggered).
    virtual void enterPassword() = 0;
    // A model check changed the setting of slot; select comboIndex in its page widget.
    virtual void settingCorrected(int slot, int comboIndex) = 0;
    // Check operation of a holding entry before an enumerated write (relay and
    // input assignment checks); false stops the write.
    virtual bool writeCheck(RegisterMap::Check check, GlobalVar::s_parametr_item *item) = 0;
    // Before a write of all settings, once the gate has passed: false cancels it
    // with nothing sent (the window asks when the set has conflicts).
    virtual bool confirmWriteAll() { return true; }
    // A write chain failed after something was sent: the controller may now
    // hold a mix of old and new settings (LinkText::partialWrite()).
    virtual void writeMayBePartial() {}
};

// Host without a screen: remembers everything it was asked to show. Used by
// vtan-cli and the tests.
class RecordingExchangeHost : public ExchangeHost
{
public:
    explicit RecordingExchangeHost(SettingsModel *model = nullptr) : model(model) {}

    struct BoxRecord {
        Box kind;
        QString title;
        QString text;
    };

    void statusMessage(const QString &text, int) override { statuses << text; }
    void clearStatusMessage() override { ++status_clears; }
    void messageBox(Box kind, const QString &title, const QString &text) override
    { boxes.append({kind, title, text}); }
    void progressStart(const QString &label, int maximum) override
    {
        progress_visible = true;
        progress_label = label;
        progress_maximum = maximum;
        progress_value = 0;
        ++progress_starts;
    }
    void progressStep(int value) override { progress_value = value; }
    void progressEnd() override { progress_visible = false; }
    void settingsTableRefresh() override { ++table_refreshes; }
    void settingsLabel(const QString &text) override { settings_label = text; }
    void factoryDefaultsLoad() override
    {
        if (model)
            model->Default_Settings_Load();
        boxes.append({Box::About, LinkText::titleInfo(), LinkText::factoryLoaded()});
    }
    void enterPassword() override { ++password_requests; }
    void settingCorrected(int slot, int comboIndex) override { corrections << qMakePair(slot, comboIndex); }
    bool writeCheck(RegisterMap::Check check, GlobalVar::s_parametr_item *) override
    {
        checks << check;
        return !refuse_checks;
    }

    QStringList boxTexts() const
    {
        QStringList t;
        for (const auto &b : boxes)
            t << b.text;
        return t;
    }

    SettingsModel *model;
    QStringList statuses;
    int status_clears = 0;
    QList<BoxRecord> boxes;
    bool progress_visible = false;
    QString progress_label;
    int progress_maximum = 0;
    int progress_value = 0;
    int progress_starts = 0;
    int table_refreshes = 0;
    QString settings_label;
    int password_requests = 0;
    QList<QPair<int, int>> corrections;
    QList<RegisterMap::Check> checks;
    bool refuse_checks = false;
};
