701	H-Ex-HH1	09/11/2013	Ice pack	Bumped knee ice pack	EXAM
704	H-Ex-V3	09/13/2013	xx		EXAM
