/*
 * Runs a command and turns any exception it throws into an error message box.
 */
#include "CommandDispatch.h"

#include "MessageService.h"

#include <QString>
#include <exception>

void TCommandDispatch::Run(const std::function<void()>& command) noexcept
{
    try {
        command();
    } catch (const std::exception& error) {
        // Showing the message may throw as well; that is swallowed because Run is noexcept.
        try {
            messages_.ShowError(QString::fromUtf8(error.what()));
        } catch (...) {
        }
    } catch (...) {
        try {
            messages_.ShowError(QStringLiteral("Unknown error"));
        } catch (...) {
        }
    }
}
