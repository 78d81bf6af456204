/*
 * Builds the unfiltered, unordered query text behind the member choice list.
 */
#include "data/member_choice.h"

QString MemberChoiceSql()
{
    return QStringLiteral("SELECT socio.id, socio.codigo_interno, socio.nome, socio.nif FROM socio");
}
