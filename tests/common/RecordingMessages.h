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
    // The first line of each box: the name a save writes, before its size
    // and format.
    [[nodiscard]] QStringList FirstLines() const
    {
        QStringList lines;
        for (const QString& message : messages)
            lines << message.section(u'\n', 0, 0);
        return lines;
    }
    QStringList messages;
    QStringList errors;
    QStringList notices;
};
