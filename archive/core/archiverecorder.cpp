/*
 * Turns a finished exchange chain into at most one archive entry. The constructor ties
 * chainFinished() to record(), which drops chains and results that are not worth a snapshot,
 * describes the controller from data and encodes the values that model holds at that moment. An
 * attempt to store ends in stored() or notStored(); a dropped outcome emits neither signal.
 */
#include "archive/core/archiverecorder.h"
#include "files/core/settingsfile.h"
#include "link/core/controllerdata.h"
#include "link/core/exchangeengine.h"
#include "model/settingsmodel.h"

ArchiveRecorder::ArchiveRecorder(ExchangeEngine &engine, const SettingsModel &m, const ControllerData &d,
                                 SettingsArchive *a, QObject *parent)
    : QObject(parent)
    , model(m)
    , data(d)
    , archive(a)
{
    connect(&engine, &ExchangeEngine::chainFinished, this, [this](const ExchangeOutcome &o) { record(o); });
}

QString ArchiveRecorder::notStoredText(const QString &reason)
{
    return QStringLiteral("Снимок настроек не сохранен в архиве: %1").arg(reason);
}

SettingsArchive::Stored ArchiveRecorder::record(const ExchangeOutcome &outcome)
{
    using Chain = ExchangeOutcome::Chain;
    using Result = ExchangeOutcome::Result;
    const bool settingsChain = outcome.chain == Chain::ReadAll || outcome.chain == Chain::WriteAll
                               || outcome.chain == Chain::BlockWrite || outcome.chain == Chain::ListWrite
                               || outcome.chain == Chain::WriteChanges;
    if (!enabled || !archive || !settingsChain)
        return SettingsArchive::Stored::NotStored;
    if (outcome.result != Result::Done && outcome.result != Result::WriteCheckFailed)
        return SettingsArchive::Stored::NotStored;

    SettingsArchive::Origin origin;
    origin.serial = data.serialNumber();
    origin.model = data.modelName();
    origin.firmware = data.firmware_version;
    // A full read takes its values from the controller, so no file is credited even if one is
    // still remembered.
    origin.file = outcome.chain == Chain::ReadAll ? QString() : source_file;
    SettingsArchive::Stored result;
    if (outcome.result == Result::WriteCheckFailed) {
        origin.operation = SettingsArchive::Operation::CheckFailed;
        result = archive->storeFailure(origin);
    } else {
        // "Записать изменения" that found nothing to write only read the controller.
        const bool readOnly = outcome.chain == Chain::ReadAll || outcome.reason == ExchangeOutcome::Reason::NothingChanged;
        origin.operation = readOnly ? SettingsArchive::Operation::Read : SettingsArchive::Operation::Written;
        // The image comes from the model, not from the outcome, so the model must still hold what
        // the chain read or wrote.
        result = archive->store(origin, SettingsFile::encode(SettingsFile::imageValues(model)));
    }
    // Runs whatever the archive returned: after a full read the values no longer come from the
    // file, and a later write must not name it.
    if (outcome.chain == Chain::ReadAll && outcome.result == Result::Done)
        source_file.clear();
    if (result == SettingsArchive::Stored::NotStored)
        emit notStored(notStoredText(archive->lastError()));
    else
        emit stored();
    return result;
}
