#pragma once
// How an exchange chain ended, as a value. The window and vtan-cli make their
// texts and exit codes from it; nothing reads a message text back.
#include <QMetaType>

struct ExchangeOutcome
{
    // The chain that ended.
    enum class Chain {
        None,
        ReadAll,
        WriteAll,
        BlockWrite,       // one block (protections, analog inputs, a single parameter, a page block)
        ListWrite,        // a page's register list
        WriteChanges,     // "Записать изменения": read all, then only what differs
        Command,          // an operator command
        Identification,
        PasswordCheck,
        Clock,            // the clock registers; the clock command follows as a Command
        LogRead,
        Counters,
        StatusPoll,
    };
    enum class Result {
        Done,
        Refused,            // nothing was sent; reason says why
        Failed,             // a request went wrong; reason says how
        WriteCheckFailed,   // values read back differ: controller and program back to factory settings
    };
    enum class Reason {
        None,
        // refusals
        NotConnected,
        AccessDenied,
        Busy,
        Cancelled,            // the user said no (a set with conflicts)
        AssignmentConflict,   // the relay check rejected the choice
        OldFirmware,
        WrongPassword,
        // done without writing
        NothingChanged,       // the controller already held every value
        // failures
        NoReply,              // time-out after the client's retries
        ErrorReply,           // the controller answered with an exception
        WrongSize,            // an answer with another register count than asked for
        NotSent,              // the client refused to create the request
        LinkLost,             // port closed or reply aborted
        Disturbed,            // extra answers on the line: no clean reading could be had
    };

    Chain chain = Chain::None;
    Result result = Result::Done;
    Reason reason = Reason::None;

    bool done() const { return result == Result::Done; }
    bool operator==(const ExchangeOutcome &o) const
    { return chain == o.chain && result == o.result && reason == o.reason; }
    bool operator!=(const ExchangeOutcome &o) const { return !(*this == o); }

    // Short English names for logs, traces and test messages.
    static const char *name(Chain chain);
    static const char *name(Result result);
    static const char *name(Reason reason);
};

Q_DECLARE_METATYPE(ExchangeOutcome)
