# Writes the manual page of tesselmar from the text its --help prints, so the
# page lists exactly the commands the program knows.
#   cmake -D PROGRAM=tesselmar -D OUT=tesselmar.1 -D VERSION=x.y -P make_manual_page.cmake
# The help text: a "Utilização: " line, a line saying what the program does,
# then sections - a line "Título:" followed by entries, each an indented
# name line and a deeper indented line saying what it does - and last
# lines "Título: texto".
set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(COMMAND "${PROGRAM}" --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR help STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} --help failed (${status})")
endif()
# Roff: backslashes and hyphens are escaped, a line never starts with a dot.
string(REPLACE "\\" "\\e" help "${help}")
string(REPLACE "-" "\\-" help "${help}")
# CMake lists split at ';': the text's own are kept apart meanwhile.
string(REPLACE ";" "<semicolon>" help "${help}")
string(REPLACE "\n" ";" lines "${help}")

# Section titles in capitals, Portuguese letters included.
function(capitals text result)
  string(TOUPPER "${text}" text)
  foreach(pair à:À á:Á â:Â ã:Ã ç:Ç é:É ê:Ê í:Í ó:Ó ô:Ô õ:Õ ú:Ú)
    string(REPLACE ":" ";" pair "${pair}")
    list(GET pair 0 small)
    list(GET pair 1 capital)
    string(REPLACE "${small}" "${capital}" text "${text}")
  endforeach()
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

set(page ".TH TESSELMAR 1 \"\" \"tesselmar ${VERSION}\" \"Tesselmar\"\n")
string(APPEND page ".SH NOME\ntesselmar \\- gestão dos sócios, quotas e recibos de um clube\n")
set(described FALSE)
foreach(line IN LISTS lines)
  if(line STREQUAL "")
    continue()
  elseif(line MATCHES "^Utiliza[^:]*: (.*)$")
    string(APPEND page ".SH SINOPSE\n.nf\n${CMAKE_MATCH_1}\n.fi\n")
  elseif(NOT described)
    string(APPEND page ".SH DESCRIÇÃO\n${line}\n")
    string(APPEND page ".PP\nInstalado pelo pacote, o programa trabalha na pasta \\fI~/Tesselmar\\fR (ou na que a "
                       "variável TESSELMAR_HOME indicar) e prepara nela a base de dados no primeiro arranque. "
                       "Fora de uma instalação, trabalha na pasta do seu ficheiro; uma pasta sem instalação "
                       "prepara\\-se com \\fBtesselmar\\-setup\\fR(1).\n")
    set(described TRUE)
  elseif(line MATCHES "^([^ ].*):$")
    capitals("${CMAKE_MATCH_1}" title)
    string(APPEND page ".SH \"${title}\"\n")
  elseif(line MATCHES "^      (.*)$")
    set(text "${CMAKE_MATCH_1}")
    if(text MATCHES "^[.']")
      set(text "\\&${text}")
    endif()
    string(APPEND page "${text}\n")
  elseif(line MATCHES "^  (.*)$")
    string(APPEND page ".TP\n.B ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^([^ :]+[^:]*): (.*)$")
    set(text "${CMAKE_MATCH_2}")
    capitals("${CMAKE_MATCH_1}" title)
    string(APPEND page ".SH \"${title}\"\n${text}\n")
  else()
    string(APPEND page "${line}\n")
  endif()
endforeach()
string(APPEND page ".SH AMBIENTE\n.TP\n.B TESSELMAR_HOME\nA pasta do programa, em vez da habitual.\n")
string(APPEND page ".SH FICHEIROS\n.TP\n.I ~/Tesselmar/AppData/\nA base de dados, as fotografias, os logótipos e as "
                   "cópias de segurança (\\fIdb_backup/\\fR) do programa instalado.\n")
string(APPEND page ".SH VER TAMBÉM\n\\fBtesselmar\\-setup\\fR(1)\n")
string(REPLACE "<semicolon>" ";" page "${page}")
file(WRITE "${OUT}" "${page}")
