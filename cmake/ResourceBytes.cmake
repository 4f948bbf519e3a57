# Resource bytes written as hex text (two lower-case digits a byte), so that a
# resource given as a table in Resources/ reaches both builds unchanged: the
# Linux module embeds the hex (barsandtone_embed_resources reads *.hex files as
# text), the Windows module compiles it as raw data (barsandtone_compile_resources).

# The value as WIDTH little-endian bytes.
function(barsandtone_le_hex value width out)
  math(EXPR digits "${width} * 2")
  math(EXPR hex "${value}" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING "${hex}" 2 -1 hex)
  string(TOLOWER "${hex}" hex)
  string(LENGTH "${hex}" length)
  if(length GREATER digits)
    message(FATAL_ERROR "${value} does not fit in ${width} bytes")
  endif()
  string(REPEAT "0" ${digits} zeros)
  string(PREPEND hex "${zeros}")
  string(SUBSTRING "${hex}" ${length} ${digits} hex)
  set(bytes "")
  math(EXPR last "${digits} - 2")
  foreach(at RANGE ${last} 0 -2)
    string(SUBSTRING "${hex}" ${at} 2 byte)
    string(APPEND bytes "${byte}")
  endforeach()
  set(${out} "${bytes}" PARENT_SCOPE)
endfunction()

# A four-character code as the 32-bit little-endian integer whose most
# significant byte is the first character: the characters in reverse order.
function(barsandtone_code_hex code out)
  string(LENGTH "${code}" length)
  if(NOT length EQUAL 4)
    message(FATAL_ERROR "'${code}' is not a four-character code")
  endif()
  set(bytes "")
  foreach(at 3 2 1 0)
    string(SUBSTRING "${code}" ${at} 1 character)
    string(HEX "${character}" character)
    string(APPEND bytes "${character}")
  endforeach()
  set(${out} "${bytes}" PARENT_SCOPE)
endfunction()

# A string's bytes (its length byte or terminator included) padded with zeros
# to the smallest multiple of 4 above their size, so that at least one zero
# byte follows the string.
function(barsandtone_padded_hex hex out)
  string(LENGTH "${hex}" digits)
  math(EXPR padding "8 - ${digits} / 2 % 4 * 2")
  string(REPEAT "0" ${padding} zeros)
  set(${out} "${hex}${zeros}" PARENT_SCOPE)
endfunction()

# The data of one property of KIND: code (a four-character code), pascal (a
# length byte and the characters, padded), text (the characters and a
# terminator, padded) or
# bytes (hex digits as they stand).
function(barsandtone_property_data_hex kind value out)
  if(kind STREQUAL "code")
    barsandtone_code_hex("${value}" data)
  elseif(kind STREQUAL "pascal")
    string(LENGTH "${value}" length)
    if(length GREATER 255)
      message(FATAL_ERROR "'${value}' is too long for a length byte")
    endif()
    barsandtone_le_hex(${length} 1 data)
    string(HEX "${value}" characters)
    barsandtone_padded_hex("${data}${characters}" data)
  elseif(kind STREQUAL "text")
    string(HEX "${value}" characters)
    barsandtone_padded_hex("${characters}00" data)
  elseif(kind STREQUAL "bytes")
    set(data "${value}")
  else()
    message(FATAL_ERROR "unknown property data kind '${kind}'")
  endif()
  set(${out} "${data}" PARENT_SCOPE)
endfunction()

# A property list: the format word 1, list version 0, the number of properties,
# then each property, one "KEY|KIND|VALUE" entry each: vendor code, key,
# identifier 0, data length and data. One line a property, for the reader.
function(barsandtone_property_list_hex vendor out)
  list(LENGTH ARGN count)
  barsandtone_le_hex(1 2 format)
  barsandtone_le_hex(0 4 version)
  barsandtone_le_hex(${count} 4 number)
  set(hex "${format}${version}${number}\n")
  barsandtone_code_hex("${vendor}" vendor_hex)
  foreach(entry ${ARGN})
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 key)
    list(GET fields 1 kind)
    list(GET fields 2 value)
    barsandtone_code_hex("${key}" key_hex)
    barsandtone_property_data_hex(${kind} "${value}" data)
    string(LENGTH "${data}" digits)
    math(EXPR length "${digits} / 2")
    barsandtone_le_hex(0 4 identifier)
    barsandtone_le_hex(${length} 4 length_hex)
    string(APPEND hex "${vendor_hex}${key_hex}${identifier}${length_hex}${data}\n")
  endforeach()
  set(${out} "${hex}" PARENT_SCOPE)
endfunction()

# Writes hex text to FILE, touching it only when its content changes.
function(barsandtone_write_hex file hex)
  file(CONFIGURE OUTPUT ${file} CONTENT "${hex}" @ONLY NEWLINE_STYLE UNIX)
endfunction()
