#pragma once
// The base of the program's windows: a window derives from FormWindow over its Qt class,
// naming its place in the registry (and, when it has a FormShow handler that runs as it
// is shown, when that is):
//
//     class TForm9 : public zvk::FormWindow<QDialog, &zvk::Forms::Form9, zvk::OnShow::FormShow>
//
// Its place in the registry is emptied when the window goes (while it still names that
// window), so nobody is left holding a freed window.
#include "core/windows/forms.h"

#include <QShowEvent>
#include <QTimer>

namespace zvk {

// When a window's FormShow runs as the window is shown.
enum class OnShow {
    Nothing,          // no FormShow, or the window runs it from its own showEvent
    FormShow,         // every time the window is shown
    FormShowFromCode, // when the program shows it, not when the window system shows it again
    FormShowQueued,   // once the window is up (after the events the show started)
};

template <class Slot>
struct FormOfSlot;
template <class T>
struct FormOfSlot<T *Forms::*>
{
    using type = T;
};

template <class Base, auto Slot, OnShow Show = OnShow::Nothing>
class FormWindow : public Base
{
public:
    using Base::Base;

    ~FormWindow() override
    {
        Forms &f = app().forms;
        if (f.*Slot && static_cast<FormWindow *>(f.*Slot) == this)
            f.*Slot = nullptr;
    }

protected:
    void showEvent(QShowEvent *e) override
    {
        Base::showEvent(e);
        using Self = typename FormOfSlot<decltype(Slot)>::type;
        if constexpr (Show == OnShow::FormShow) {
            static_cast<Self *>(this)->FormShow();
        } else if constexpr (Show == OnShow::FormShowFromCode) {
            if (!e->spontaneous())
                static_cast<Self *>(this)->FormShow();
        } else if constexpr (Show == OnShow::FormShowQueued) {
            QTimer::singleShot(0, static_cast<Self *>(this), &Self::FormShow);
        }
    }
};

} // namespace zvk
