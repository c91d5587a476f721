#pragma once
// A limit on what the operator types into a line edit, leaving texts set from code whole
// (QLineEdit::setMaxLength would also cut those).
#include <QLineEdit>
#include <QValidator>

namespace zvk {

class TypedLengthValidator : public QValidator
{
public:
    TypedLengthValidator(int maxLength, QObject *parent) : QValidator(parent), m_max(maxLength) {}
    State validate(QString &input, int &) const override
    {
        return input.size() > m_max ? Invalid : Acceptable;
    }

private:
    int m_max;
};

inline void limitTypedLength(QLineEdit *edit, int maxLength)
{
    edit->setValidator(new TypedLengthValidator(maxLength, edit));
}

} // namespace zvk
