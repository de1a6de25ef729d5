#pragma once

#include <QString>

// The desktop's keychain, where the passwords of the server profiles and of
// the proxy are kept: the Secret Service on Linux, the Windows Credential
// Manager, the macOS Keychain. Each entry is found by a key of the program's
// own (the settings key the password belongs to).
//
// Each call waits for the keychain's answer in a local event loop of its own
// (user input is held back meanwhile), never longer than waitMs. A keychain
// that is not there, fails or does not answer in time counts as none for the
// rest of the run: later calls answer NoKeychain at once, the callers keep
// passwords in the settings store as before, and notice() has one text for
// the user, once.
namespace keychain {

enum class Result {
    Done,
    NotFound,   // the keychain answered, and holds no entry for the key
    NoKeychain, // no keychain answered
};

constexpr int waitMs = 5000;

Result store(const QString &key, const QString &password);
Result read(const QString &key, QString *password);
Result remove(const QString &key);

// False once no keychain answered in this run.
bool answering();

// What to tell the user when no keychain answered: the text the first time it
// is asked for after that, empty text otherwise. The upload window shows it.
QString notice();

// Asks the keychain again at the next call and tells about a missing one
// again, as at the start of a run.
void forgetAnswers();

} // namespace keychain
