#pragma once
// Keeps the settings archive up to date from the exchange engine's outcomes:
// a completed read of all settings and every write whose read-back check
// passed store the settings image; a failed check stores a failure record.
// It only listens to chainFinished(); the controller operation has ended by
// then and nothing here can change how it ended.
#include "archive/core/settingsarchive.h"
#include "link/core/exchangeoutcome.h"

#include <QObject>
#include <QString>

class ExchangeEngine;
class SettingsModel;
struct ControllerData;

class ArchiveRecorder : public QObject
{
    Q_OBJECT

public:
    // archive may be null (no archive); it is not owned.
    ArchiveRecorder(ExchangeEngine &engine, const SettingsModel &model, const ControllerData &data,
                    SettingsArchive *archive, QObject *parent = nullptr);

    void setArchive(SettingsArchive *a) { archive = a; }
    SettingsArchive *currentArchive() const { return archive; }
    // The settings file the program's values came from (empty: none). A read
    // of all settings forgets it.
    void setSourceFile(const QString &path) { source_file = path; }
    QString sourceFile() const { return source_file; }
    void setEnabled(bool on) { enabled = on; }

    // The status-bar text of a snapshot that could not be stored.
    static QString notStoredText(const QString &reason);

    // Stores after a finished chain; public for vtan-cli and the tests.
    SettingsArchive::Stored record(const ExchangeOutcome &outcome);

signals:
    // A snapshot, a confirmation or a failure record went in.
    void stored();
    // Not stored: reason for the status bar (notStoredText()).
    void notStored(const QString &text);

private:
    const SettingsModel &model;
    const ControllerData &data;
    SettingsArchive *archive;
    QString source_file;
    bool enabled = true;
};
