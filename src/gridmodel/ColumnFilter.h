#pragma once

#include <QSet>
#include <QString>

#include <unordered_set>
#include <vector>

namespace Sobrela {

class ColumnKeys;

// The values of one column that the grid's filter lets through. Values are
// held by identity, not by position, so a filter outlives a new search: a
// number by its key (ColumnKeys), a text by the text itself, null by a flag.
class ColumnFilter
{
public:
    struct Value
    {
        enum Kind { Null, Number, Text };
        Kind kind = Null;
        quint64 number = 0; // Number
        QString text; // Text

        static Value null() { return Value(); }
        static Value ofNumber(quint64 key) { return { Number, key, QString() }; }
        static Value ofText(const QString &text) { return { Text, 0, text }; }
        bool operator==(const Value &other) const
        {
            return kind == other.kind && number == other.number && text == other.text;
        }
    };

    void allow(const Value &value);
    bool allowsNull() const { return m_null; }
    bool isEmpty() const { return !m_null && m_numbers.empty() && m_texts.isEmpty(); }
    bool allows(const Value &value) const;

    // Prepared against the keys of one result: whether a row passes, in
    // constant time per row.
    class Test
    {
    public:
        Test(const ColumnFilter &filter, const ColumnKeys &keys);
        bool passes(int row) const;

    private:
        const ColumnFilter &m_filter;
        const ColumnKeys &m_keys;
        std::vector<bool> m_rankPasses; // texts
        bool m_single = false; // numbers: exactly one number allowed
        quint64 m_only = 0;
    };

private:
    bool m_null = false;
    std::unordered_set<quint64> m_numbers;
    QSet<QString> m_texts;
};

} // namespace Sobrela
