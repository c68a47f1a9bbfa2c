701	750	Home	(612) 555-0751	phone
701	750	Home	(612) 555-0751	phone
701	750	Work	(612) 555-0752 x7	phone
701	750	Work	(612) 555-0752 x7	phone
705	750	Home	(612) 555-0751	phone
705	750	Work	(612) 555-0752 x7	phone
