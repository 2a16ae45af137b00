#include "Program.h"

#include "mark/dog.h"
#include "mark1.h"

TProgram::TProgram(std::unique_ptr<IMessageService> messages, TMarkFolders markFolders)
    : messages_(std::move(messages)), form1_(std::make_unique<TForm1>(*messages_)),
      dogForm_(std::make_unique<TDOG_Form>(*messages_, std::move(markFolders)))
{
    dogForm_->SetMainWindow(form1_.get());
    dogForm_->OnMainWindowKey = [form = form1_.get()](int key, Qt::KeyboardModifiers modifiers) {
        form->KeyFromMarkWindow(key, modifiers);
    };
    form1_->SetMarkWindow(dogForm_.get());
}

TProgram::~TProgram()
{
    // The mark window goes first: the main window refers to it.
    form1_->SetMarkWindow(nullptr);
    dogForm_->OnMainWindowKey = nullptr;
    dogForm_.reset();
    form1_.reset();
}
