/*
 * Turns a value kind into its name and decides which delivered kinds a field may read without
 * losing digits.
 */
#include "FieldType.h"

namespace Sobrela {

QString fieldTypeName(FieldType type)
{
    switch (type) {
    case FieldType::Unknown:
        return QStringLiteral("Unknown");
    case FieldType::Integer:
        return QStringLiteral("Integer");
    case FieldType::LargeInt:
        return QStringLiteral("LargeInt");
    case FieldType::Float:
        return QStringLiteral("Float");
    case FieldType::Date:
        return QStringLiteral("Date");
    case FieldType::DateTime:
        return QStringLiteral("DateTime");
    case FieldType::String:
        return QStringLiteral("String");
    }
    // Reached only by a value that matches no enumerator, such as one cast from an integer.
    return QString();
}

bool fieldTypeReadableAs(FieldType actual, FieldType expected)
{
    if (actual == expected || actual == FieldType::Unknown)
        return true;
    switch (expected) {
    case FieldType::LargeInt:
        return actual == FieldType::Integer;
    case FieldType::Float:
        // A 32-bit integer is exact in a double; a 64-bit one is not.
        return actual == FieldType::Integer;
    // A LargeInt column is refused for an Integer field, since 3000000000 would not fit in 32
    // bits.
    default:
        return false;
    }
}

} // namespace Sobrela
