#pragma once
#include <QString>

// Shows the program's plain message boxes. The program shows them as modal
// boxes titled with the application title; tests answer them.
class IMessageService {
public:
    virtual ~IMessageService() = default;
    // A plain message with one OK button; returns when the user has closed it.
    virtual void ShowMessage(const QString& text) = 0;
    // An error message, as the default handler shows a failed command's message.
    virtual void ShowError(const QString& text) = 0;
    // A notice that does not wait for the user: it shows and the program
    // goes on at once.
    virtual void ShowNotice(const QString& text) = 0;
};
