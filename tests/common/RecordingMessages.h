#pragma once
// The message service for window tests: it records every box instead of
// waiting for a user to close it.

#include "gui/MessageService.h"

#include <QStringList>

class RecordingMessages : public IMessageService {
public:
    void ShowMessage(const QString& text) override { messages << text; }
    void ShowError(const QString& text) override { errors << text; }
    void ShowNotice(const QString& text) override { notices << text; }
    QStringList messages;
    QStringList errors;
    QStringList notices;
};
