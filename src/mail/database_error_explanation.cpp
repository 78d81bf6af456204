/*
 * Turns a database error number into a fixed Portuguese explanation of what happened and what the
 * user should do. Numbers grouped under one set of case labels share one text. Any other number
 * gives an empty string, which the error report window reads as "no explanation" and hides its
 * label.
 */
#include "mail/database_error_explanation.h"

QString DatabaseErrorExplanation(int code)
{
    // Each group of case labels falls through to a single return, so adding a number to an
    // existing message needs only one more case label.
    switch (code) {
    case 1062: // duplicate entry for a key
    case 1586:
        return QStringLiteral("Já existe outro registo com este valor: um campo que não se pode repetir (um número "
                              "de sócio, um NIF, um nome de utilizador...) ficava igual ao de outro registo. Nada foi "
                              "guardado. Corrija o valor repetido e guarde de novo.");
    case 1451: // a row other rows refer to
    case 1217:
        // The text gives examples of dependent records (dues, payments, enrolments), but the same
        // message is shown for whichever records depend on this one.
        return QStringLiteral("Este registo não pode ser apagado nem alterado assim porque outros registos dependem "
                              "dele (por exemplo, as quotas, os pagamentos ou as inscrições de um sócio). Nada foi "
                              "alterado. Trate primeiro desses registos.");
    case 1452: // a reference to a row that does not exist
    case 1216:
        return QStringLiteral("O registo refere outro que já não existe (por exemplo, uma modalidade ou um sócio "
                              "apagado entretanto). Nada foi guardado. Escolha um valor que exista e guarde de novo.");
    case 1048:
        return QStringLiteral("Falta preencher um campo obrigatório. Nada foi guardado. Preencha-o e guarde de novo.");
    case 1406:
        return QStringLiteral("Um dos textos é mais comprido do que o campo admite. Nada foi guardado. Encurte-o e "
                              "guarde de novo.");
    case 1264:
    case 1690:
        return QStringLiteral("Um dos números está fora dos limites que o campo admite. Nada foi guardado. Corrija-o "
                              "e guarde de novo.");
    case 1292:
    case 1366:
        return QStringLiteral("Um dos valores não tem a forma que o campo espera (por exemplo, letras num campo de "
                              "números ou uma data impossível). Nada foi guardado. Corrija-o e guarde de novo.");
    // Unlike the messages where nothing was saved, this text warns that the work may or may not
    // have been saved, and asks the user to free space and repeat.
    case 1021: // disk full
    case 1114: // table full
    case 3:    // error writing a file (a full disk, most often)
        return QStringLiteral("O disco onde estão os dados do Tesselmar está cheio: o servidor de base de dados não "
                              "conseguiu escrever. O que estava a fazer pode não ter ficado guardado. Liberte espaço "
                              "nesse disco (apague ou mova ficheiros de que não precise e esvazie o lixo) e repita.");
    case 1044:
    case 1045:
    case 1142:
    case 1143:
    case 1227:
        return QStringLiteral("O servidor de base de dados recusou o acesso: a conta do Tesselmar não tem permissão "
                              "para isto. Se o ficheiro AppData/mysql/my.ini foi alterado ou copiado de outra "
                              "instalação, reponha-o; se o problema continuar, envie este relatório.");
    case 1205:
    case 1213:
        return QStringLiteral("Outro trabalho estava a usar os mesmos dados ao mesmo tempo e o servidor desistiu de "
                              "esperar. Nada foi guardado. Repita a acção.");
    case 1040:
        return QStringLiteral("O servidor de base de dados tem ligações a mais abertas. Feche o Tesselmar e volte a "
                              "abri-lo.");
    // Every number in this group gets the same lost-connection text, which tells the user to check
    // afterwards whether the work was saved.
    case 1053:
    case 1927:
    case 2002:
    case 2003:
    case 2006:
    case 2013:
    case 2055:
    case 4031:
        return QStringLiteral("A ligação ao servidor de base de dados perdeu-se. O que estava a fazer pode não ter "
                              "ficado guardado. Confirme-o quando a ligação voltar (o Tesselmar volta a ligar-se na "
                              "próxima acção); se não voltar, feche o Tesselmar e volte a abri-lo.");
    // The missing-table and missing-column errors share one text, which suggests restarting the
    // program before sending the report.
    case 1146:
    case 1054:
        return QStringLiteral("A base de dados não tem uma tabela ou coluna que o programa usa: pode ser de outra "
                              "versão do Tesselmar. Feche o Tesselmar e volte a abri-lo (a base de dados é actualizada "
                              "ao arrancar); se o problema continuar, envie este relatório.");
    case 1064:
        return QStringLiteral("O servidor de base de dados não entendeu uma instrução do programa. Envie este "
                              "relatório, dizendo o que estava a fazer.");
    // An empty string, so the error report window hides its explanation label.
    default:
        return {};
    }
}
