#pragma once

#include <QString>

namespace Sobrela {

// The kinds in which values are taken from the server. A declared field names
// the kind it reads; a result column carries the kind the server delivered.
enum class FieldType {
    Unknown, // a column that is null in every row by its type (SELECT NULL)
    Integer, // signed 32-bit
    LargeInt, // signed 64-bit
    Float, // double
    Date, // calendar date without time of day
    DateTime,
    String, // text
};

// The name of a kind as error messages give it ("Integer", "LargeInt", ...).
QString fieldTypeName(FieldType type);

// Whether a column delivered as `actual` may be read as a field declared as
// `expected`: the same kind, a narrower integer that always fits, or a column
// of nothing but nulls. A wider kind than the one read is a mismatch.
bool fieldTypeReadableAs(FieldType actual, FieldType expected);

} // namespace Sobrela
