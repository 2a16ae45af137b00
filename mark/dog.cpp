#include "dog.h"

TDOG_Form::TDOG_Form() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(QStringLiteral("Tarvik"));
    resize(500, 200);
}

TDOG_Form::~TDOG_Form() = default;
