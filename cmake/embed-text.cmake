# Writes OUTPUT, a C++ source that defines `const char NAME[]` holding the text of INPUT, so that
# a program carries the file's text and runs anywhere without it.
#   cmake -DINPUT=... -DOUTPUT=... -DNAME=... -P embed-text.cmake
file(READ "${INPUT}" text)
get_filename_component(input_name "${INPUT}" NAME)
file(WRITE "${OUTPUT}.new"
     "// Generated at build time from ${input_name}; edit that file, not this one.\n"
     "extern const char ${NAME}[];\n"
     "const char ${NAME}[] = R\"OMBRIX_TEXT(${text})OMBRIX_TEXT\";\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
