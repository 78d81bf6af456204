#pragma once
// The members a window offers to choose from (the enrolment window's list):
// each with its number and NIF beside the name, so namesakes are told apart.
#include <QString>

// The query's text: id, codigo_interno, nome and nif of every member.
QString MemberChoiceSql();
