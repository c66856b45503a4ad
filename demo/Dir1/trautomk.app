[Settings]
Templates=Templates
RunUnattended=0
; Windows NT 3.51: the automaker runs as a Program Manager item.
Shell=ProgMan
