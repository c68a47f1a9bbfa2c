ZGRD-		Blank code
ZGRD-AB	AB	Absent often
ZGRD-GD	GD	Good effort
