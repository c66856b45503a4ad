[Settings]
Templates=Templates
RunUnattended=0
; Windows NT 4.0: the automaker runs from the Start menu.
Shell=Explorer
