# Seeds too large to keep in the repository, written into the corpus folder OUT: an XML property list
# of 100 000 nested arrays and one larger than the readers take.
set(_head "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n<key>k</key>")
set(_tail "\n</dict>\n</plist>\n")
string(REPEAT "<array>" 100000 _open)
string(REPEAT "</array>" 100000 _close)
file(WRITE ${OUT}/nested-100000-arrays.xml "${_head}${_open}${_close}${_tail}")
string(REPEAT "x" 17825792 _text)
file(WRITE ${OUT}/oversized-17MB.xml "${_head}<string>${_text}</string>${_tail}")
